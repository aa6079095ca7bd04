#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QFontMetrics;
class QPainter;
class QPalette;
class QPoint;
class QRect;

namespace pellworth {

// A card of a minifigure or set row on a set page, as the row's strip draws it: picture with a
// quantity badge over its corner, name on at most two lines and identifier, on a rounded card of a
// fixed size.
struct RelatedItemCard {
  struct Content {
    std::optional<QString> imageURL;
    BackgroundRemovalStrategy backgroundRemoval = BackgroundRemovalStrategy::floodFill;
    int quantity = 1;
    QString name;
    QString identifier;
    int width = 120;
    friend bool operator==(const Content&, const Content&) = default;
  };

  // What the picture area shows: the picture once there, else a spinner while it loads.
  struct Picture {
    QImage image;
    bool loading = false;
    int spinnerPhase = 0;
  };

  // "2x" and up; empty below 2.
  static QString badgeText(int quantity);
  // `text` as it fits on two wrapped lines of `width`: whole, or cut short with an ellipsis.
  static QString twoLineText(const QString& text, const QFontMetrics& metrics, int width);
  // The name as the card draws it, fitted to its two lines.
  static QString fittedName(const Content& content);

  // A card of `width` points of content: every card of that width is as tall, whatever its name.
  static QSize size(int width);
  // Where the picture stands in a card drawn at `origin`.
  static QRect pictureRect(const QPoint& origin, int width);
  // Where the name and identifier stand in a card drawn at `origin`.
  static QRect textRect(const QPoint& origin, int width);
  // Draws the card at `origin` but its texts: its box, picture and badge.
  static void paint(QPainter& painter, const QPoint& origin, const Content& content, const Picture& picture,
                    bool focused, const QPalette& palette);
  // Draws the name (`fittedName`, as fittedName gives it) and identifier of a card at `origin`.
  static void paintTexts(QPainter& painter, const QPoint& origin, const Content& content, const QString& fittedName,
                         const QPalette& palette);
};

}  // namespace pellworth
