#include "ConditionBadge.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QPainter>
#include <QPainterPath>

namespace pellworth {

ConditionBadge::ConditionBadge(OverallCondition condition, QWidget* parent)
    : QWidget(parent), condition_(condition), text_(displayName(condition)) {
  setFont(textStyleFont(TextStyle::caption2, true));
  setAccessibleName(localizedFormat(QStringLiteral("accessibility.condition.%@"), {text_}));
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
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
  QColor fill = badgeColor();
  fill.setAlphaF(0.15f);
  painter.fillPath(capsule, fill);
  painter.setPen(badgeColor());
  painter.drawText(bounds, Qt::AlignCenter, text_);
}

}  // namespace pellworth
