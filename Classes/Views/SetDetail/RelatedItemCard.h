#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QFrame>

#include <optional>

class QFontMetrics;

namespace pellworth {

// A card of a minifigure or set row on a set page: picture with a quantity badge, name and
// identifier; a click anywhere on it, or Return or Space while it has the focus, runs its action.
// A row holds many cards and shows a few: the card has a fixed size and draws its texts itself,
// and fits its name to two lines when it is first drawn, so a card out of sight costs no text
// layout.
class RelatedItemCard : public QFrame {
  Q_OBJECT

 public:
  struct Content {
    std::optional<QString> imageURL;
    BackgroundRemovalStrategy backgroundRemoval = BackgroundRemovalStrategy::floodFill;
    int quantity = 1;
    QString name;
    QString identifier;
    int width = 120;
  };

  explicit RelatedItemCard(const Content& content, QWidget* parent = nullptr);

  // "2x" and up; empty below 2.
  static QString badgeText(int quantity);
  // `text` as it fits on two wrapped lines of `width`: whole, or cut short with an ellipsis.
  static QString twoLineText(const QString& text, const QFontMetrics& metrics, int width);
  QString badge() const { return badge_; }
  QString identifier() const { return identifier_; }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textArea() const;

  QString name_;
  std::optional<QString> fittedName_;  // the name as it fits on two lines, once drawn
  QString badge_;
  QString identifier_;
  int pictureHeight_;
};

}  // namespace pellworth
