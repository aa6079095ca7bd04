/*
 * Draws small symbols and spinner frames as strokes sized in proportion to the box or diameter
 * given. paintSymbol strokes straight onto the caller's painter, while paintSpinner names each
 * look and hands drawSpinner to paintCachedShape as the way to draw it. Both paintSymbol and
 * drawSpinner save and restore the painter, so the caller's pen, brush and hints survive.
 */
#include "SymbolPainter.h"

#include "CachedShape.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pellworth {

void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour) {
  const qreal side = std::min(box.width(), box.height());
  // The negated test also stops a side that is NaN, along with an empty or negative box.
  if (!(side > 0)) return;
  const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A twelfth of the side but at least 1: a side of 24 gives 2, a side of 10 gives 1 instead of
  // 0.83.
  const qreal line = std::max<qreal>(1, side / 12);
  painter.setPen(QPen(colour, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  if (symbol == Symbol::photo) {
    const QRectF frame = square.adjusted(line, side * 0.15, -line, -side * 0.15);
    painter.drawRoundedRect(frame, side * 0.08, side * 0.08);
    QPainterPath hills;
    hills.moveTo(frame.left() + frame.width() * 0.1, frame.bottom() - frame.height() * 0.12);
    hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.58, frame.top() + frame.height() * 0.7);
    hills.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55);
    hills.lineTo(frame.right() - frame.width() * 0.1, frame.bottom() - frame.height() * 0.12);
    painter.drawPath(hills);
    // Set only after the hills are drawn: drawPath would fill their open outline with this brush.
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.3), side * 0.06,
                        side * 0.06);
  } else {
    const QRectF cover = square.adjusted(side * 0.2, line, -side * 0.2, -line);
    painter.drawRoundedRect(cover, side * 0.06, side * 0.06);
    const qreal spine = cover.left() + cover.width() * 0.2;
    painter.drawLine(QPointF(spine, cover.top()), QPointF(spine, cover.bottom()));
  }
  painter.restore();
}

namespace {

qreal spokeWidth(qreal diameter) { return std::max<qreal>(1.5, diameter / 12); }

void drawSpinner(QPainter& painter, const QPointF& centre, qreal diameter, int phase, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal outer = diameter / 2;
  const qreal inner = outer * 0.5;
  for (int spoke = 0; spoke < 12; ++spoke) {
    QColor shade = colour;
    // Steps since the bright spot passed this spoke. At phase 2, spoke 2 has age 0 and the full
    // alpha, spoke 11 has (2 - 11 + 12) % 12 = 3, and spoke 3 is oldest at 11, with 3/14 of the
    // alpha left.
    const int age = (phase - spoke + 12) % 12;
    shade.setAlphaF(static_cast<float>(colour.alphaF() * (1.0 - age / 14.0)));
    painter.setPen(QPen(shade, spokeWidth(diameter), Qt::SolidLine, Qt::RoundCap));
    const qreal angle = spoke * M_PI / 6;
    // Spoke 0 points up and the rest follow clockwise, as y grows downwards: spoke 3, at a quarter
    // turn, points right.
    const QPointF direction(std::sin(angle), -std::cos(angle));
    painter.drawLine(centre + direction * inner, centre + direction * outer);
  }
  painter.restore();
}

}  // namespace

// A spinner has twelve looks per size and colour, and every waiting tile of a list draws one each
// frame: each look is drawn once and copied.
void paintSpinner(QPainter& painter, const QPointF& centre, qreal diameter, int phase, const QColor& colour) {
  // The round caps stick out half a stroke past the spokes, and 1 more leaves room for the soft
  // edge: a diameter of 16 gives 8 + 0.75 + 1 = 9.75.
  const qreal reach = diameter / 2 + spokeWidth(diameter) / 2 + 1;
  const QRectF box(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
  // The name has to hold everything the drawing depends on, or two different looks would share one
  // picture. Phases 0 and 12 give the same name.
  const QString look =
      QStringLiteral("spinner.%1.%2.%3").arg(diameter).arg(((phase % 12) + 12) % 12).arg(colour.rgba());
  // Drawn about the tile's own centre, so a look does not depend on where the spinner stands.
  paintCachedShape(painter, box, look,
                   [&](QPainter& p, const QRectF& tile) { drawSpinner(p, tile.center(), diameter, phase, colour); });
}

}  // namespace pellworth
