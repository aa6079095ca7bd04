#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pellworth {

// The small marks of the set lists, drawn so they look the same without an icon theme.
// A filled circle with a check cut out ("checkmark.circle.fill").
void paintCheckmarkCircle(QPainter& painter, const QRectF& box, const QColor& colour);
// A filled five-pointed star ("star.fill").
void paintFilledStar(QPainter& painter, const QRectF& box, const QColor& colour);

// The yellow of the favourite star.
QColor favoriteStarColor();

}  // namespace pellworth
