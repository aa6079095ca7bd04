/*
 * Words filter conditions as a short title. title goes through the conditions in order, skips
 * those whose field is not offered, and joins what phrase returns for the others. phrase hands
 * non-empty text values to textPhrase and otherwise chooses by field, with small helpers that word
 * the operator. An empty optional means "no phrase" throughout, so a condition that cannot be
 * worded drops out and the title goes on without it.
 */
#include "SmartCollections/SmartCollectionTitleGenerator.h"

#include "Localization.h"
#include "SmartCollections/FilterQueryEngine.h"
#include "SmartCollections/RuleGroups.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace pellworth::SmartCollectionTitleGenerator {

namespace {
using F = FilterFieldID;
using O = FilterOperator;
using Phrase = std::optional<QString>;

const QString kEnDash = QStringLiteral("\u2013");

QString L(const char* key) { return localized(QString::fromLatin1(key)); }
QString L(const char* key, const QString& argument) { return localizedFormat(QString::fromLatin1(key), {argument}); }

QString number(qint64 n) { return QString::number(n); }

// Years at the ends of the 64-bit range keep their value instead of wrapping.
qint64 saturatingAdd(qint64 n, qint64 delta) {
  qint64 result = 0;
  // The builtin reports a sum that does not fit; a plain signed addition would be undefined there.
  if (__builtin_add_overflow(n, delta, &result)) {
    return delta > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
  }
  return result;
}

// Raises only the character after whitespace and leaves the others as typed: "dark blue-GREY"
// becomes "Dark Blue-GREY".
QString capitalizedWords(const QString& text) {
  const QLocale locale;
  QString result;
  bool atWordStart = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Both halves of a surrogate pair go to toUpper together, since one half alone has no upper
    // case.
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
    const QString unit = text.mid(i, pair ? 2 : 1);
    if (pair) ++i;
    const bool space = unit.size() == 1 && unit[0].isSpace();
    result += (atWordStart && !space) ? locale.toUpper(unit) : unit;
    atWordStart = space;
  }
  return result;
}

// Years are whole, so bounds are shifted to one wording: greater than 2014 reads "2015+", and at
// most 2014 reads as before 2015. An operator without a case of its own still shows the bare year,
// while the phrases for pieces, quantity and price then give none.
QString yearPhrase(qint64 n, O op) {
  switch (op) {
    case O::greaterThan: return number(saturatingAdd(n, 1)) + QLatin1Char('+');
    case O::greaterOrEqual: return number(n) + QLatin1Char('+');
    // A leading dash would read as a negative year.
    case O::lessThan: return L("autoTitle.yearBefore %@", number(n));
    case O::lessOrEqual: return L("autoTitle.yearBefore %@", number(saturatingAdd(n, 1)));
    default: return number(n);
  }
}

// The bound stays as entered, so nothing is added here that could overflow: more than 500 is
// worded with 500, not as "501+".
Phrase piecesPhrase(qint64 n, O op) {
  switch (op) {
    case O::equals: return number(n) + QStringLiteral(" pcs");
    case O::greaterThan: return L("autoTitle.piecesOver %@", number(n));
    case O::greaterOrEqual: return number(n) + QStringLiteral("+ pcs");
    case O::lessThan: return QLatin1Char('<') + number(n) + QStringLiteral(" pcs");
    case O::lessOrEqual: return QStringLiteral("\u2264") + number(n) + QStringLiteral(" pcs");
    default: return std::nullopt;
  }
}

Phrase quantityText(qint64 n, O op) {
  switch (op) {
    case O::equals: return number(n);
    // Quantities are whole numbers, so more than 2 is shown as "3+".
    case O::greaterThan: return number(saturatingAdd(n, 1)) + QLatin1Char('+');
    case O::greaterOrEqual: return number(n) + QLatin1Char('+');
    case O::lessThan: return QLatin1Char('<') + number(n);
    case O::lessOrEqual: return QStringLiteral("\u2264") + number(n);
    default: return std::nullopt;
  }
}

// Any finite double prints; adding 0.0 turns a negative zero into zero.
QString wholeNumber(double x) { return QString::number(std::trunc(x) + 0.0, 'f', 0); }

Phrase pricePhrase(double x, O op) {
  // Whole amounts lose their decimals and others get two: 20 prints as "20", 19.5 as "19.50".
  const QString amount = std::trunc(x) == x ? wholeNumber(x) : QString::number(x, 'f', 2);
  switch (op) {
    case O::equals: return amount;
    case O::greaterThan: return QLatin1Char('>') + amount;
    case O::greaterOrEqual: return QStringLiteral("\u2265") + amount;
    case O::lessThan: return QLatin1Char('<') + amount;
    case O::lessOrEqual: return QStringLiteral("\u2264") + amount;
    default: return std::nullopt;
  }
}

Phrase partReferencePhrase(const QString& text, const PartNameLookup& lookup) {
  auto reference = FilterQueryEngine::parsePartRef(text);
  if (!reference) return std::nullopt;
  if (lookup) {
    // A number the lookup has no name for falls through to the phrase with the number alone.
    if (auto name = lookup(reference->partNum)) {
      return localizedFormat(QStringLiteral("autoTitle.withPartNamed %@ %@"), {reference->partNum, *name});
    }
  }
  return L("autoTitle.withPart %@", reference->partNum);
}

Phrase inventoryPhrase(const FilterValue& value, const char* key) {
  const auto* filter = value.asInventoryFilter();
  if (!filter || filter->displayName.isEmpty()) return std::nullopt;
  return L(key, filter->displayName);
}

// Takes what follows the last separator: "Town > Police" gives "Police". A path that ends in the
// separator has no last name and gives no phrase.
Phrase lastThemeName(const QString& path) {
  const QString separator = QStringLiteral(" > ");
  const qsizetype at = path.lastIndexOf(separator);
  const QString name = at < 0 ? path : path.mid(at + separator.size());
  return name.isEmpty() ? Phrase() : name;
}

Phrase textPhrase(F field, const QString& s, const PartNameLookup& lookup) {
  switch (field) {
    case F::theme: return lastThemeName(s);
    case F::setNumber: return s;
    case F::name:
    case F::categoryName:
    case F::category: return capitalizedWords(s);
    case F::partNumber:
    case F::partNum: return L("autoTitle.part %@", s);
    case F::colorName:
    case F::color: return L("autoTitle.coloredParts %@", capitalizedWords(s));
    case F::figNum: return L("autoTitle.fig %@", s);
    case F::containsPart: return partReferencePhrase(s, lookup);
    default: return std::nullopt;
  }
}

Phrase phrase(const FilterCondition& condition, const PartNameLookup& lookup) {
  const FilterValue& value = condition.value;
  const O op = condition.op;
  const F field = condition.fieldID;
  // Text values end here whatever their field, so the switch below sees only other kinds. That is
  // why containsPart occurs twice: its text is parsed as a part reference in textPhrase, its
  // inventory filter is worded below.
  if (auto s = value.asString()) return s->isEmpty() ? Phrase() : textPhrase(field, *s, lookup);

  switch (field) {
    case F::year:
      if (auto n = value.asInteger()) return yearPhrase(*n, op);
      if (auto r = value.asIntegerRange()) return number(r->min) + kEnDash + number(r->max);
      return std::nullopt;
    case F::pieceCount:
    case F::numParts:
      if (auto n = value.asInteger()) return piecesPhrase(*n, op);
      if (auto r = value.asIntegerRange()) {
        return number(r->min) + kEnDash + number(r->max) + QStringLiteral(" pcs");
      }
      return std::nullopt;
    case F::pricePaid:
      if (auto x = value.asNumber()) return pricePhrase(*x, op);
      // Both ends lose their fraction by truncation, not rounding: 9.99 to 20.5 reads "9–20".
      if (auto r = value.asNumberRange()) return wholeNumber(r->min) + kEnDash + wholeNumber(r->max);
      return std::nullopt;
    case F::quantityOwned:
      if (auto n = value.asInteger()) {
        if (auto text = quantityText(*n, op)) return L("autoTitle.quantityOwned %@", *text);
      }
      return std::nullopt;
    case F::isFavorite:
      // Only a true value is worded; a rule for false adds nothing to the title. inMyCollection
      // below has a phrase for each.
      if (auto b = value.asBool(); b && *b) return L("autoTitle.favorites");
      return std::nullopt;
    case F::inMyCollection:
      if (auto b = value.asBool()) return *b ? L("autoTitle.owned") : L("autoTitle.notOwned");
      return std::nullopt;
    case F::onMyWishlist:
      if (auto b = value.asBool(); b && *b) return L("autoTitle.wishlisted");
      return std::nullopt;
    case F::containsPart:
    case F::containsPartName: return inventoryPhrase(value, "autoTitle.withPartName %@");
    case F::containsMinifig:
    case F::containsMinifigName: return inventoryPhrase(value, "autoTitle.withMinifigName %@");
    default: return std::nullopt;
  }
}
}  // namespace

QString title(const QList<FilterCondition>& conditions, const QList<FilterField>& fields,
              const PartNameLookup& partNameLookup) {
  QStringList phrases;
  for (const FilterCondition& condition : conditions) {
    if (!findField(fields, condition.fieldID)) continue;
    if (auto text = phrase(condition, partNameLookup)) phrases.append(*text);
  }
  return phrases.join(QStringLiteral(", "));
}

}  // namespace pellworth::SmartCollectionTitleGenerator
