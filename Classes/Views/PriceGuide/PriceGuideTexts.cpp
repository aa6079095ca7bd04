#include "Views/PriceGuide/PriceGuideTexts.h"

#include "Localization.h"
#include "PublicIP/CountryFlag.h"
#include "StoredEnum.h"

#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>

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

namespace {

// A flag the fonts draw is one glyph (the colour font joins the two regional indicators); a
// missing one is two glyphs, or a glyph no font has.
bool drawsAsOneGlyph(const QString& flag, const QFont& font) {
  QTextLayout layout(flag, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  qsizetype glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (const quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) return false;
      ++glyphs;
    }
  }
  return glyphs == 1;
}

}  // namespace

QString countryLabel(const std::optional<QString>& code, const QFont& font) {
  const std::optional<QString> flag = CountryFlag::flag(code);
  if (!flag) return CountryFlag::label(code);
  // Laid out once per flag and font: a listings table asks for every row on every repaint.
  static QHash<QString, bool> drawable;
  const QString key = *flag + font.key();
  auto found = drawable.constFind(key);
  if (found == drawable.constEnd()) found = drawable.insert(key, drawsAsOneGlyph(*flag, font));
  return *found ? CountryFlag::label(code) : code->toUpper();
}

}  // namespace pellworth::PriceGuideTexts
