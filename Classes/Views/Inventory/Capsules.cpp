/*
 * Gives the destructive red for the current palette and paints a capsule with a painter the caller
 * already has open, leaving that painter's state as it was.
 */
#include "Views/Inventory/Capsules.h"

#include "PlatformAdjustments.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace pellworth {

QColor destructiveRed() {
  const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
  return readableStatusColor(dark ? QColor(255, 105, 97) : QColor(215, 0, 21));
}

void paintCapsule(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& outline) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel is taken off each side so the one-pixel outline stays within the box.
  const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
  // An invalid colour, such as a default QColor, leaves out the fill or the outline.
  if (fill.isValid()) painter.fillPath(capsule, fill);
  if (outline.isValid()) {
    painter.setPen(QPen(outline, 1));
    painter.drawPath(capsule);
  }
  painter.restore();
}

}  // namespace pellworth
