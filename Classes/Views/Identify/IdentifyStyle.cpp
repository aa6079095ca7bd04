#include "Views/Identify/IdentifyStyle.h"

#include "CachedShape.h"
#include "LaidOutTexts.h"
#include "PlatformAdjustments.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace pellworth {

void IdentifyTextLabel::paintEvent(QPaintEvent* event) {
  const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
  if (!plain || wordWrap() || text().isEmpty() || frameShape() != QFrame::NoFrame || margin() != 0 || indent() >= 0 ||
      !isEnabled()) {
    QLabel::paintEvent(event);
    return;
  }
  // As the style draws an enabled label's text.
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
  drawTextLine(painter, QRectF(contentsRect()), QStyle::visualAlignment(layoutDirection(), alignment()), text());
}

}  // namespace pellworth

namespace pellworth::IdentifyStyle {

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(float(colour.alphaF() * alpha));
  return colour;
}

namespace {

void drawRoundedBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QColor& outline,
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

}  // namespace

// Sections, chips and cards repaint their box under every small change inside them (a spinner's
// turn, a count): it is drawn once per look and copied.
void paintRoundedBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QColor& outline,
                     qreal lineWidth) {
  // Radius and line width in quarter points; no outline is not a clear one, which insets the box.
  const QString look = QStringLiteral("roundedBox.%1.%2.%3.%4")
                           .arg(qRound(radius * 4))
                           .arg(fill.rgba())
                           .arg(outline.isValid() ? qint64(outline.rgba()) : qint64(-1))
                           .arg(qRound(lineWidth * 4));
  paintCachedFrame(painter, box, look, int(std::ceil(radius + lineWidth)) + 1,
                   [&](QPainter& p, const QRectF& r) { drawRoundedBox(p, r, radius, fill, outline, lineWidth); });
}

QColor sectionFill() { return withAlpha(primaryForeground(), 0.04); }

// The darkest place a secondary text stands on: a row tinted at 8 % in a section's box.
QColor secondaryText() { return readableOn(secondaryForeground(), primaryForeground(), 0.04 + 0.12); }

QLabel* secondaryLabel(const QString& text, const QFont& font, QLabel* label) {
  if (label == nullptr) label = new IdentifyTextLabel;
  label->setText(text);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, secondaryText());
  palette.setColor(QPalette::Text, secondaryText());
  label->setPalette(palette);
  return label;
}

}  // namespace pellworth::IdentifyStyle
