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
  setFixedSize(sizeHint());
}

void ConditionBadge::setBackground(Background background) {
  if (background == background_) return;
  background_ = background;
  update();
}

QColor ConditionBadge::badgeColor() const {
  return condition_ == OverallCondition::used ? systemBlue() : systemGreen();
}

QSize ConditionBadge::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text_) + 16, metrics.height() + 6};
}

void ConditionBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  if (background_ == Background::selection) {
    const QColor text = palette().color(QPalette::HighlightedText);
    painter.setPen(QPen(text, 1));
    painter.drawPath(capsule);
    painter.drawText(bounds, Qt::AlignCenter, text_);
    return;
  }
  QColor fill = badgeColor();
  fill.setAlphaF(kTintAlpha);
  painter.fillPath(capsule, fill);
  painter.setPen(readableStatusColor(badgeColor(), kTintAlpha));
  painter.drawText(bounds, Qt::AlignCenter, text_);
}

}  // namespace pellworth
