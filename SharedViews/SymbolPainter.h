#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace pellworth {

// Small drawn stand-ins for the platform's symbol images.
enum class Symbol { photo, bookClosed };

// Draws `symbol` as line art filling `box` (kept square, centred) in `colour`.
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour);

// An indeterminate activity spinner: twelve spokes, the brightest at `phase` (0–11).
void paintSpinner(QPainter& painter, const QPointF& centre, qreal diameter, int phase, const QColor& colour);

inline constexpr qreal kSmallSpinner = 16;
inline constexpr qreal kRegularSpinner = 32;

}  // namespace pellworth
