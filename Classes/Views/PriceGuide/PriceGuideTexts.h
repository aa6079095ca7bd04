#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"

#include <QFont>
#include <QString>

#include <optional>

namespace pellworth {

// Texts shared by the price cards and the listings window.
namespace PriceGuideTexts {

// "+12.3%", "-0.1%", "+0.0%": the percent as a double with one decimal, rounded as printf's "%.1f"
// rounds it, always a point; beyond a double's range, the decimal's own whole digits and ".0".
QString growthText(const Decimal& percent);
// "new|sold": the condition's and the guide type's stored texts.
QString variantKey(PricingCondition condition, PricingGuideType guideType);
// "New" for the stored condition "new", "Used" for anything else.
QString conditionLabel(const std::optional<QString>& conditionType);
// "Sold" or "Listed".
QString typeLabel(bool sold);
// The two labels joined by " · ".
QString joined(const QString& first, const QString& second);
// A sale's country as `font` (with the fonts it falls back on) can show it: the flag and the
// code, or the code alone where no font on this desktop draws that flag (it would show as two
// empty boxes) or the code names no territory.
QString countryLabel(const std::optional<QString>& code, const QFont& font);

}  // namespace PriceGuideTexts
}  // namespace pellworth
