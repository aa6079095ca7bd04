#pragma once

#include <QColor>

class QPainter;
class QRectF;

namespace pellworth {

// The red of destructive buttons and "disposed" marks, lighter on a dark palette so it stays
// readable there.
QColor destructiveRed();

// The rounded capsule under a short text (the built state, "Disposed", a checklist ratio) in `box`,
// filled with `fill` and outlined in `outline` where they are valid.
void paintCapsule(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& outline);

}  // namespace pellworth
