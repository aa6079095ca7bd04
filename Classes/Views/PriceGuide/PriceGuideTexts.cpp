#include "Views/PriceGuide/PriceGuideTexts.h"

#include "Localization.h"
#include "PublicIP/CountryFlag.h"
#include "StoredEnum.h"

#include <QGlyphRun>
#include <QHash>
#include <QLocale>
#include <QTextLayout>
#include <array>
#include <charconv>
#include <cmath>

namespace pellworth::PriceGuideTexts {

QString growthText(const Decimal& percent) {
  // The binary value rounded as printf's "%.1f" does (0.25 is a tie and goes to even: 0.2),
  // but with a point whatever the process locale.
  const double value = percent.toDouble();
  const QString sign = std::signbit(value) ? QStringLiteral("-") : QStringLiteral("+");
  // Beyond a double's range the decimal has no digits after the point: its own are exact.
  if (!std::isfinite(value)) return sign + percent.abs().toFixed(1) + u'%';
  // The largest double has 309 digits before the point.
  std::array<char, 320> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::fixed, 1);
  return sign + QString::fromLatin1(buffer.data(), written.ptr - buffer.data()) + u'%';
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

// A pair that names no territory is no flag, though a colour font draws one for it (a flag with a
// question mark).
bool namesATerritory(const QString& code) {
  const QString upper = code.toUpper();
  return QLocale::codeToTerritory(CountryFlag::aliases().value(upper, upper)) != QLocale::AnyTerritory;
}

}  // namespace

QString countryLabel(const std::optional<QString>& code, const QFont& font) {
  const std::optional<QString> flag = CountryFlag::flag(code);
  if (!flag) return CountryFlag::label(code);
  if (!namesATerritory(*code)) return code->toUpper();
  // Laid out once per flag and font: a listings table asks for every row on every repaint.
  static QHash<QString, bool> drawable;
  const QString key = *flag + font.key();
  auto found = drawable.constFind(key);
  if (found == drawable.constEnd()) found = drawable.insert(key, drawsAsOneGlyph(*flag, font));
  return *found ? CountryFlag::label(code) : code->toUpper();
}

}  // namespace pellworth::PriceGuideTexts
