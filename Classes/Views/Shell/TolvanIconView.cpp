/*
 * Draws the application icon with QPainter and turns it into images, pixmaps and a window icon.
 * Every length is a fraction of the square's side, so one set of numbers serves all sizes. The
 * complete icon paints its tile and then calls the foreground painter, which works from back to
 * front. Both draw from the painter's origin, so a caller that wants the square elsewhere
 * translates the painter first.
 */
#include "Views/Shell/TolvanIconView.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pellworth {

namespace {

QColor rgb(qreal r, qreal g, qreal b, qreal alpha = 1.0) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
}

// Display P3 components, converted to the sRGB the painter works in.
QColor displayP3(qreal r, qreal g, qreal b) {
  static const QColorTransform toSRGB =
      QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb);
  return toSRGB.map(rgb(r, g, b));
}

QPainterPath roundedSquare(QPointF centre, qreal side, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), radius, radius);
  return path;
}

QColor white(qreal opacity) { return rgb(1, 1, 1, opacity); }
QColor black(qreal opacity) { return rgb(0, 0, 0, opacity); }

void paintTabs(QPainter& painter, qreal s, qreal a, QPointF centre) {
  const qreal width = 0.14 * s;
  const qreal height = 0.1 * s;
  const qreal spacing = 0.02 * s;
  const QColor colours[] = {rgb(0.98, 0.82, 0.18), rgb(0.21, 0.60, 0.90), rgb(0.96, 0.39, 0.31)};
  const qreal stackHeight = 3 * height + 2 * spacing;
  // The stack is centred on the card's right edge, 0.5 * a from the middle, so the card painted
  // afterwards covers about half of each tab's width.
  const QPointF stackCentre = centre + QPointF(0.5 * a, -0.1 * a);
  const QPointF shadowOffset(0.01 * s, 0.02 * s);
  // Shadows in the first pass, tabs in the second. The shadow's drop equals the gap between tabs:
  // with s = 100, a tab from 0 to 10 has its shadow from 2 to 12, where the next tab starts.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3; ++i) {
      const qreal top = stackCentre.y() - stackHeight / 2 + i * (height + spacing);
      QRectF tab(stackCentre.x() - width / 2, top, width, height);
      QPainterPath path;
      path.addRoundedRect(pass == 0 ? tab.translated(shadowOffset) : tab, 0.03 * s, 0.03 * s);
      painter.fillPath(path, pass == 0 ? black(0.12) : colours[i]);
    }
  }
}

void paintStud(QPainter& painter, QPointF centre, qreal a) {
  const qreal diameter = 0.28 * a;
  const QRectF bounds(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
  QPainterPath shadow;
  shadow.addEllipse(bounds.translated(0, 0.008 * a));
  painter.fillPath(shadow, rgb(0.68, 0.82, 0.30, 0.65));
  QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
  fill.setColorAt(0, rgb(0.88, 0.90, 0.72));
  fill.setColorAt(1, rgb(0.83, 0.87, 0.63));
  QPainterPath stud;
  stud.addEllipse(bounds);
  painter.fillPath(stud, fill);
  painter.strokePath(stud, QPen(white(0.40), 0.005 * a));
}

}  // namespace

void paintAppIconForeground(QPainter& painter, qreal s) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal a = 0.55 * s;
  const QPointF centre(s / 2, s / 2);
  paintTabs(painter, s, a, centre);
  painter.fillPath(roundedSquare(centre + QPointF(0.01 * a, 0.05 * a), a, 0.15 * a), black(0.12));
  const QPainterPath card = roundedSquare(centre, a, 0.15 * a);
  painter.fillPath(card, rgb(0.94, 0.94, 0.89));
  painter.strokePath(card, QPen(white(0.65), 0.008 * s));
  // Stud diameter plus a gap of 0.1 * a. With a = 100 the stud centres lie 19 from the card's
  // centre on each axis and the studs reach 33, inside the card's half side of 50.
  const qreal pitch = 0.28 * a + 0.1 * a;
  for (const qreal dx : {-pitch / 2, pitch / 2}) {
    for (const qreal dy : {-pitch / 2, pitch / 2}) paintStud(painter, centre + QPointF(dx, dy), a);
  }
  painter.restore();
}

void paintTolvanIcon(QPainter& painter, qreal s) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(s / 2, s / 2);
  QLinearGradient tile(0, 0, 0, s);
  tile.setColorAt(0, displayP3(0.31132, 0.39894, 0.12699));
  tile.setColorAt(1, displayP3(0.2347, 0.30075, 0.09573));
  painter.fillPath(roundedSquare(centre, s, 0.23 * s), tile);
  // A stroke is centred on its path, so the path moves inward: with s = 1000 it lies 18 inside the
  // edge and the rim, 15 wide, comes no nearer than 10.5. The radius shrinks by the same inset,
  // which keeps both corners concentric.
  const qreal inset = 0.018 * s;
  painter.strokePath(roundedSquare(centre, s - 2 * inset, 0.23 * s - inset), QPen(white(0.18), 0.015 * s));
  painter.restore();
  paintAppIconForeground(painter, s);
}

QImage renderTolvanIcon(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, and the tile leaves the corners unpainted.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintTolvanIcon(painter, side);
  return image;
}

QPixmap tolvanIconPixmap(int side, qreal ratio) {
  // For side 32 and ratio 1.5 this renders 48 pixels; the ratio set on the pixmap makes it take up
  // 32 logical pixels again.
  QPixmap pixmap = QPixmap::fromImage(renderTolvanIcon(qRound(side * ratio)));
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

// Qt sends every size of this icon to the X server again for each new window, converted to
// straight alpha first: with sizes up to 512 pixels (1.4 MB) each alert's first showing waited
// for that conversion on Qt's global pool and for the X server to take the pixels in.
QIcon applicationIcon() {
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128}) {
    icon.addPixmap(
        QPixmap::fromImage(renderTolvanIcon(side).convertToFormat(QImage::Format_ARGB32), Qt::NoFormatConversion));
  }
  return icon;
}

namespace {
template <typename Paint>
void paintCentredSquare(QWidget* widget, Paint paint) {
  QPainter painter(widget);
  // A widget of 200 by 128 gives a side of 128, shifted 36 to the right.
  const qreal side = std::min(widget->width(), widget->height());
  painter.translate((widget->width() - side) / 2, (widget->height() - side) / 2);
  paint(painter, side);
}
}  // namespace

void TolvanIconView::paintEvent(QPaintEvent*) { paintCentredSquare(this, paintTolvanIcon); }

void AppIconForegroundView::paintEvent(QPaintEvent*) { paintCentredSquare(this, paintAppIconForeground); }

}  // namespace pellworth
