#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace pellworth {

// The application icon as vector art: an olive tile with a rim, and on it a card with four studs
// and three coloured tabs behind its right edge. Everything scales with the side of the square.
void paintTolvanIcon(QPainter& painter, qreal side);
void paintAppIconForeground(QPainter& painter, qreal side);

// The icon rendered at `side` pixels, transparent outside the tile.
QImage renderTolvanIcon(int side);
// The icon for a picture in a window, `side` pixels on a screen of `ratio` device pixels to one.
QPixmap tolvanIconPixmap(int side, qreal ratio);
// The window system's icon of every window: sizes up to 128 pixels, each already in the format
// that X takes (straight alpha).
QIcon applicationIcon();

// The complete icon, square, centred in the space it gets.
class TolvanIconView : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return {128, 128}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The icon's foreground alone.
class AppIconForegroundView : public TolvanIconView {
 public:
  using TolvanIconView::TolvanIconView;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pellworth
