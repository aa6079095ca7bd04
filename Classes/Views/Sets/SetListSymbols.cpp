/*
 * Draws the check mark and the star as vector shapes, scaled to the largest centred square of the
 * box they are given. Both save and restore the painter, so a caller's pen, brush and render hints
 * survive.
 */
#include "Views/Sets/SetListSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace pellworth {

namespace {

QRectF squareIn(const QRectF& box) {
  const qreal side = std::min(box.width(), box.height());
  return {box.center().x() - side / 2, box.center().y() - side / 2, side, side};
}

}  // namespace

QColor favoriteStarColor() { return QColor(255, 204, 0); }

void paintCheckmarkCircle(QPainter& painter, const QRectF& box, const QColor& colour) {
  const QRectF square = squareIn(box);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(square);
  const qreal s = square.width();
  // The check's three corners are fractions of the square's side, so its shape is the same at
  // every size.
  QPainterPath check;
  check.moveTo(square.left() + 0.28 * s, square.top() + 0.52 * s);
  check.lineTo(square.left() + 0.44 * s, square.top() + 0.68 * s);
  check.lineTo(square.left() + 0.73 * s, square.top() + 0.35 * s);
  // The stroke is 11 % of the side but at least 1.2 wide: a side of 20 gives 2.2, while a side of
  // 10 would give 1.1 and gets 1.2.
  painter.setPen(QPen(Qt::white, std::max<qreal>(1.2, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(check);
  painter.restore();
}

void paintFilledStar(QPainter& painter, const QRectF& box, const QColor& colour) {
  const QRectF square = squareIn(box);
  const QPointF centre = square.center();
  const qreal outer = square.width() / 2;
  const qreal inner = outer * 0.45;
  QPolygonF star;
  // Ten corners, 36 degrees apart, alternate between the outer and inner radius. Point 0 lies at
  // -90 degrees, which is straight up because y grows downwards.
  for (int point = 0; point < 10; ++point) {
    const qreal radius = point % 2 == 0 ? outer : inner;
    const qreal angle = qDegreesToRadians(-90.0 + point * 36.0);
    star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(star);
  painter.restore();
}

}  // namespace pellworth
