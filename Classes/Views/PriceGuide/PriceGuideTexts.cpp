#include "Views/PriceGuide/PriceGuideTexts.h"

#include "Localization.h"
#include "StoredEnum.h"

namespace pellworth::PriceGuideTexts {

QString growthText(const Decimal& percent) {
  QString digits = percent.toFixed(1);
  // A small negative rate rounds to zero but keeps its sign, as the rate is below zero.
  if (percent.isNegative() && !digits.startsWith(u'-')) digits.prepend(u'-');
  return (percent.isNegative() ? QString() : QStringLiteral("+")) + digits + u'%';
}

QString variantKey(PricingCondition condition, PricingGuideType guideType) {
  return rawValue(condition) + u'|' + rawValue(guideType);
}

QString conditionLabel(const std::optional<QString>& conditionType) {
  return localized(conditionType == QStringLiteral("new") ? QStringLiteral("priceGuide.condition.new")
                                                          : QStringLiteral("priceGuide.condition.used"));
}

QString typeLabel(bool sold) {
  return localized(sold ? QStringLiteral("priceGuide.type.sold") : QStringLiteral("priceGuide.type.listed"));
}

QString joined(const QString& first, const QString& second) { return first + QStringLiteral(" \u00B7 ") + second; }

}  // namespace pellworth::PriceGuideTexts
