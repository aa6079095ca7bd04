#include "Views/Identify/IdentifyStyle.h"

#include "PlatformAdjustments.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pellworth::IdentifyStyle {

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(float(colour.alphaF() * alpha));
  return colour;
}

void paintRoundedBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QColor& outline,
                     qreal lineWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal inset = outline.isValid() ? lineWidth / 2 : 0;
  QPainterPath path;
  path.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
  painter.fillPath(path, fill);
  if (outline.isValid()) painter.strokePath(path, QPen(outline, lineWidth));
  painter.restore();
}

QColor sectionFill() { return withAlpha(primaryForeground(), 0.04); }

// The darkest place a secondary text stands on: a row tinted at 8 % in a section's box.
QColor secondaryText() { return readableOn(secondaryForeground(), primaryForeground(), 0.04 + 0.12); }

QLabel* secondaryLabel(const QString& text, const QFont& font) {
  auto* label = new QLabel(text);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, secondaryText());
  palette.setColor(QPalette::Text, secondaryText());
  label->setPalette(palette);
  return label;
}

}  // namespace pellworth::IdentifyStyle
