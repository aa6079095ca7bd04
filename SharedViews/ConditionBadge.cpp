/*
 * Draws a condition's name in a capsule, either as a widget or straight onto a caller's painter.
 * The widget's paintEvent and sizeHint pass its state to the static paint and sizeFor, so both
 * uses share one look and one measure. The condition is fixed at construction; only the background
 * changes later.
 */
#include "ConditionBadge.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QPainter>
#include <QPainterPath>

namespace pellworth {

namespace {
constexpr float kTintAlpha = 0.15f;
}  // namespace

ConditionBadge::ConditionBadge(OverallCondition condition, QWidget* parent, Background background)
    : QWidget(parent), condition_(condition), background_(background), text_(displayName(condition)) {
  setFont(textStyleFont(TextStyle::caption2, true));
  setAccessibleName(localizedFormat(QStringLiteral("accessibility.condition.%@"), {text_}));
  setAttribute(Qt::WA_TranslucentBackground);
  // Must follow setFont, because sizeHint measures the name in the widget's current font.
  setFixedSize(sizeHint());
}

void ConditionBadge::setBackground(Background background) {
  if (background == background_) return;
  background_ = background;
  // A repaint is enough: the size depends on condition and font, not on background.
  update();
}

QColor ConditionBadge::colorOf(OverallCondition condition) {
  return condition == OverallCondition::used ? systemBlue() : systemGreen();
}

QColor ConditionBadge::badgeColor() const { return colorOf(condition_); }

QSize ConditionBadge::sizeFor(OverallCondition condition, const QFont& font) {
  const QFontMetrics metrics(font);
  // Leaves 8 pixels at each side and 3 above and below: a 30 by 12 text gives 46 by 18, with end
  // radius 9.
  return {metrics.horizontalAdvance(displayName(condition)) + 16, metrics.height() + 6};
}

QSize ConditionBadge::sizeHint() const { return sizeFor(condition_, font()); }

void ConditionBadge::paint(QPainter& painter, const QRectF& bounds, OverallCondition condition, Background background,
                           const QColor& selectionText) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  if (background == Background::selection) {
    painter.setPen(QPen(selectionText, 1));
    painter.drawPath(capsule);
  } else {
    QColor fill = colorOf(condition);
    fill.setAlphaF(kTintAlpha);
    painter.fillPath(capsule, fill);
    painter.setPen(readableStatusColor(colorOf(condition), kTintAlpha));
  }
  // Uses the pen set by the branch above and the painter's own font, which the caller sets
  // beforehand.
  painter.drawText(bounds, Qt::AlignCenter, displayName(condition));
  painter.restore();
}

void ConditionBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  paint(painter, QRectF(rect()), condition_, background_, palette().color(QPalette::HighlightedText));
}

}  // namespace pellworth
