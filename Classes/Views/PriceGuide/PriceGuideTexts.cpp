#include "Views/PriceGuide/PriceGuideTexts.h"

#include "Localization.h"
#include "StoredEnum.h"

#include <array>
#include <charconv>

namespace pellworth::PriceGuideTexts {

QString growthText(const Decimal& percent) {
  // The binary value rounded as printf's "%.1f" does (0.25 is a tie and goes to even: 0.2),
  // but with a point whatever the process locale.
  const double value = percent.toDouble();
  std::array<char, 32> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
  const QString digits = QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
  return (value >= 0 ? QStringLiteral("+") : QString()) + digits + u'%';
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
