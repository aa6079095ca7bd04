#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QRect;

namespace pellworth {

// One candidate of an identify form, as the candidate grid draws it: its picture (at most 110
// points high), its name on at most two lines and a caption line, centred on a lightly filled
// rounded card.
struct IdentifyCandidateCard {
  static constexpr int kMinimumWidth = 140;
  static constexpr int kImageHeight = 110;
  // The box a card `width` wide fits its picture into.
  static QSizeF pictureBox(int width);

  struct Content {
    std::optional<QString> imageURL;
    BackgroundRemovalStrategy backgroundRemoval = BackgroundRemovalStrategy::floodFill;
    QString name;
    QString caption;
    friend bool operator==(const Content&, const Content&) = default;
  };

  // What the picture area shows: the picture once there, else a spinner while it loads.
  struct Picture {
    QImage image;
    bool loading = false;
    int spinnerPhase = 0;
  };

  // Every card's height; its width is its grid column's.
  static int height();
  // The name as drawn on a card `width` wide.
  static QStringList nameLines(const QString& name, int width);
  static void paint(QPainter& painter, const QRect& card, const Content& content, const Picture& picture, bool focused);
};

}  // namespace pellworth
