#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QFrame>

#include <optional>

class QFontMetrics;
class QLabel;

namespace pellworth {

// A card of a minifigure or set row on a set page: picture with a quantity badge, name and
// identifier; a click anywhere on it, or Return or Space while it has the focus, runs its action.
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
  QString badge() const;
  QString identifier() const;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* badge_ = nullptr;
  QLabel* identifier_;
};

}  // namespace pellworth
