/*
 * Translates the same kind of rules into a predicate over stored objects. buildPredicate groups
 * the rules by field, translate() picks a builder by field and kind of value, and the results are
 * combined as alternatives, negations and finally fields. Questions that the store cannot answer
 * go to the look-ups in the context, whose answers are written into the predicate as lists. Two
 * kinds of failure differ: no predicate drops the rule, while a false predicate keeps it and
 * matches nothing.
 */
#include "SmartCollections/FilterQueryEngine.h"

#include "SmartCollections/RuleGroups.h"

namespace pellworth::FilterQueryEngine {

namespace {
using F = FilterFieldID;
using O = FilterOperator;
using MaybePredicate = std::optional<Predicate>;

// Catalog look-ups and the instant shared by every rule of one buildPredicate call.
struct PredicateContext {
  // Borrowed from buildPredicate's arguments, so the context is valid only during that call.
  const FigNumsForPart& figNumsForPart;
  const ColorGroupResolver& colorGroupResolver;
  const SetNumbersForInventory& setNumbersForInventory;
  const PartRefResolver& partRefResolver;
  QDateTime now;
};

// Arguments fill the placeholders from left to right, which is why a key path that appears twice
// in the text is also passed twice.
Predicate format(const char* text, const QVariantList& arguments = {}) {
  return Predicate::fromFormat(QString::fromLatin1(text), arguments);
}

MaybePredicate retiredRule(const FilterValue& value, const QDateTime& now) {
  const bool* retired = value.asBool();
  if (!retired) return std::nullopt;
  // Retired: the catalog record has a last-available date and it lies in the past.
  if (*retired) {
    return format("catalogSet.dateLastAvailable != nil AND catalogSet.dateLastAvailable < %@", {now});
  }
  return format("catalogSet.dateLastAvailable == nil OR catalogSet.dateLastAvailable >= %@", {now});
}

QVariantList integerList(const QList<qint64>& ids) {
  QVariantList list;
  for (qint64 id : ids) list.append(id);
  return list;
}

// The colour list has three states: absent means no colour restriction, empty means the chosen
// groups name no colour and nothing can match, and filled limits the part to those ids.
Predicate partSubquery(const char* match, const QVariant& identifier, const std::optional<QList<qint64>>& colorIDs) {
  const QString subquery = QStringLiteral("SUBQUERY(catalogSet.catalogSetParts, $p, ") + QLatin1String(match) +
                           QStringLiteral("%1).@count > 0");
  // arg() replaces only the numbered marker %1 and leaves %@ for the predicate format. Without
  // colours the marker has to be replaced by an empty text so that it does not remain.
  if (!colorIDs) return Predicate::fromFormat(subquery.arg(QString()), {identifier});
  if (colorIDs->isEmpty()) return Predicate::falsePredicate();
  return Predicate::fromFormat(subquery.arg(QStringLiteral(" AND $p.catalogColor.colorID IN %@")),
                               {identifier, integerList(*colorIDs)});
}

MaybePredicate inventoryRule(F field, const FilterValue::InventoryFilter& filter, const PredicateContext& ctx) {
  // An empty identifier names nothing to look for, so the rule is dropped and does not narrow the
  // result.
  if (filter.identifier.isEmpty()) return std::nullopt;
  std::optional<QList<qint64>> colorIDs;
  if (ctx.colorGroupResolver && !filter.colorGroupRawValues.isEmpty()) {
    // Creates an empty list before the groups are resolved, so that groups without colours stay
    // distinct from no colour restriction.
    colorIDs.emplace();
    for (const QString& group : filter.colorGroupRawValues) *colorIDs += ctx.colorGroupResolver(group);
  }
  switch (field) {
    case F::containsMinifig:
    case F::containsMinifigName: {
      if (!ctx.setNumbersForInventory) return Predicate::falsePredicate();
      // The catalog, not the store, knows which sets hold a figure. Its set numbers become a
      // membership test, and an empty answer means no match, not a dropped rule.
      const QStringList sets = ctx.setNumbersForInventory({field, filter.identifier, filter.colorGroupRawValues});
      if (sets.isEmpty()) return Predicate::falsePredicate();
      return format("catalogSet.setNumber IN %@", {sets});
    }
    case F::containsPartName: return partSubquery("$p.catalogPart.name CONTAINS[cd] %@", filter.identifier, colorIDs);
    case F::containsPart: return partSubquery("$p.catalogPart.partNumber == %@", filter.identifier, colorIDs);
    default: return std::nullopt;
  }
}

// Handles a typed part reference in two ways. A field with a key path is tested on the parts of
// the object's catalog set; one without is answered through the catalog's list of figures that
// hold the part.
MaybePredicate partTextRule(const FilterField& field, const QString& text, const PredicateContext& ctx) {
  auto reference = resolvePartRef(text, ctx.partRefResolver);
  if (!reference) return std::nullopt;
  if (field.keyPath && !field.keyPath->isEmpty()) {
    if (!reference->colorID) {
      return format("SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == %@).@count > 0",
                    {reference->partNum});
    }
    // Both tests apply to the same $p, so 3001:5 needs one entry with that part in that colour,
    // not the part in one entry and the colour in another.
    return format(
        "SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == %@ AND "
        "$p.catalogColor.colorID == %d).@count > 0",
        {reference->partNum, *reference->colorID});
  }
  if (!ctx.figNumsForPart) return Predicate::falsePredicate();
  // The resolved reference is passed on as text, not the user's input, so a part that the resolver
  // translated is looked up under its catalog number.
  const QStringList figures = ctx.figNumsForPart(reference->text());
  if (figures.isEmpty()) return Predicate::falsePredicate();
  return format("figNum IN %@", {figures});
}

// A theme rule matches the chosen theme path and every path below it ("Town", "Town > Police"),
// not any theme whose text merely contains the words.
Predicate themePath(const QString& keyPath, const QString& path) {
  // The separator in the prefix test keeps neighbours apart: "Town" accepts "Town > Police" but
  // not "Town Plan". Both tests ignore case and diacritics.
  return format("%K ==[cd] %@ OR %K BEGINSWITH[cd] %@", {keyPath, path, keyPath, path + QStringLiteral(" > ")});
}

MaybePredicate textRule(const FilterField& field, O op, const QString& keyPath, const QString& text) {
  if (field.isTheme) {
    if (op == O::equals) return themePath(keyPath, text);
    // Negating the whole pair excludes the theme together with the themes below it.
    if (op == O::notEquals) return Predicate::notPredicate(themePath(keyPath, text));
    return std::nullopt;
  }
  switch (op) {
    case O::equals: return format("%K ==[cd] %@", {keyPath, text});
    case O::notEquals: return format("%K !=[cd] %@", {keyPath, text});
    case O::contains: return format("%K CONTAINS[cd] %@", {keyPath, text});
    case O::notContains: return format("NOT (%K CONTAINS[cd] %@)", {keyPath, text});
    default: return std::nullopt;
  }
}

// Also serves the days-ago rules, which arrive with a computed cutoff; withinLast includes that
// instant and beforeLast does not.
MaybePredicate dateRule(const QString& keyPath, O op, const QDateTime& date) {
  switch (op) {
    case O::equals: {
      // Equality means the same local day, since stored instants rarely agree to the millisecond.
      // For 14:30 on 3 May it accepts from the start of 3 May up to, but not including, the start
      // of 4 May.
      const QDate day = date.toLocalTime().date();
      const QDateTime start = day.startOfDay();
      QDateTime end = day.addDays(1).startOfDay();
      // At the end of the representable range there may be no next day, and the given instant then
      // closes the interval.
      if (!end.isValid()) end = date;
      return format("%K >= %@ AND %K < %@", {keyPath, start, keyPath, end});
    }
    case O::greaterThan: return format("%K > %@", {keyPath, date});
    case O::lessThan:
    case O::beforeLast: return format("%K < %@", {keyPath, date});
    case O::withinLast: return format("%K >= %@", {keyPath, date});
    default: return std::nullopt;
  }
}

// Taking a QVariant lets whole numbers and doubles share these forms. Operators not listed are
// compared as equality.
Predicate numberRule(const QString& keyPath, O op, const QVariant& number) {
  switch (op) {
    case O::notEquals: return format("%K != %@", {keyPath, number});
    case O::greaterThan: return format("%K > %@", {keyPath, number});
    case O::lessThan: return format("%K < %@", {keyPath, number});
    case O::greaterOrEqual: return format("%K >= %@", {keyPath, number});
    case O::lessOrEqual: return format("%K <= %@", {keyPath, number});
    default: return format("%K == %@", {keyPath, number});
  }
}

// Requires a field with a key path, which translate() has checked. The kind of value held selects
// the branch, and ranges include both ends.
MaybePredicate valueRule(const FilterField& field, O op, const FilterValue& value, const PredicateContext& ctx) {
  const QString& keyPath = *field.keyPath;
  if (auto b = value.asBool()) return format("%K == %@", {keyPath, *b});
  if (auto s = value.asString()) return textRule(field, op, keyPath, *s);
  if (auto d = value.asDate()) return dateRule(keyPath, op, *d);
  if (auto x = value.asNumber()) return numberRule(keyPath, op, *x);
  if (auto n = value.asInteger()) return numberRule(keyPath, op, *n);
  if (auto n = value.asDaysAgo()) {
    auto cutoff = daysAgoCutoff(*n, ctx.now);
    if (!cutoff) return std::nullopt;
    return dateRule(keyPath, op, *cutoff);
  }
  if (auto r = value.asIntegerRange()) {
    return format("%K >= %@ AND %K <= %@", {keyPath, r->min, keyPath, r->max});
  }
  if (auto r = value.asNumberRange()) {
    return format("%K >= %@ AND %K <= %@", {keyPath, r->min, keyPath, r->max});
  }
  return std::nullopt;
}

// A picked field is empty as the windows show it: no text, or a text that names none of its
// choices (a stored "" or "Mint" reads "Not Set" in the list and the editor alike).
Predicate pickerEmptiness(const QString& keyPath, const QList<FilterPickerOption>& options, bool empty) {
  // Choices are compared without regard to case, so a stored "SET" still names the choice "set".
  QList<Predicate> named;
  for (const FilterPickerOption& option : options) named.append(format("%K ==[c] %@", {keyPath, option.value()}));
  const Predicate anyChoice = Predicate::orPredicate(named);
  if (!empty) return Predicate::andPredicate({format("%K != nil", {keyPath}), anyChoice});
  // Mirrors the non-empty form above: nil or no named choice here, not nil and a named choice
  // there, so both operators divide the objects between them.
  return Predicate::orPredicate({format("%K == nil", {keyPath}), Predicate::notPredicate(anyChoice)});
}

// A value below 1 answers a number rule as an empty value does: no comparison holds, and
// "is not" does.
Predicate asEmptyBelowOne(const QString& keyPath, O op, const Predicate& rule) {
  // A stored 0 is thus kept by "is not 5" and refused by "less than 5", matching what the SQL side
  // does with such columns.
  if (op == O::notEquals) return Predicate::orPredicate({format("%K < 1", {keyPath}), rule});
  return Predicate::andPredicate({format("%K >= 1", {keyPath}), rule});
}

// Order matters here. Rules with their own evaluation come first, because some of them work on
// fields that have no key path and would be dropped by the check further down.
MaybePredicate translate(const FilterField& field, const FilterCondition& condition, const PredicateContext& ctx) {
  const FilterValue& value = condition.value;
  if (field.specialHandler == FilterField::SpecialFieldHandler::retired) {
    return retiredRule(value, ctx.now);
  }
  if (auto filter = value.asInventoryFilter()) return inventoryRule(field.id, *filter, ctx);
  const QString* text = value.asString();
  if (field.id == F::containsPart && text && !text->isEmpty()) {
    return partTextRule(field, *text, ctx);
  }
  // The inventory fields' key paths run through to-many relationships (or ones the store does
  // not have); only the rules above can evaluate them.
  if (field.valueType.kind == FilterValueType::Kind::inventoryFilter) return std::nullopt;
  if (!field.keyPath || field.keyPath->isEmpty()) return std::nullopt;
  // Stands before the general nil tests, which would count a stored text that names no choice as
  // filled.
  if (field.valueType.kind == FilterValueType::Kind::enumPicker &&
      (condition.op == O::isNil || condition.op == O::isNotNil))
    return pickerEmptiness(*field.keyPath, field.valueType.options, condition.op == O::isNil);
  if (condition.op == O::isNotNil) return format("%K != nil", {*field.keyPath});
  if (condition.op == O::isNil) return format("%K == nil", {*field.keyPath});
  auto rule = valueRule(field, condition.op, value, ctx);
  // Nil tests have already returned by this point, so the wrapper needs no exception for them.
  if (rule && field.unknownBelowOne && value.isNumeric()) return asEmptyBelowOne(*field.keyPath, condition.op, *rule);
  return rule;
}
}  // namespace

// Base predicates are added first and apply even when no rule can be translated. The rules' groups
// then narrow that result, one combined predicate per field.
Predicate buildPredicate(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                         const FigNumsForPart& figNumsForPart, const ColorGroupResolver& colorGroupResolver,
                         const SetNumbersForInventory& setNumbersForInventory, const PartRefResolver& partRefResolver) {
  const PredicateContext ctx{figNumsForPart, colorGroupResolver, setNumbersForInventory, partRefResolver,
                             QDateTime::currentDateTime()};
  QList<Predicate> all;
  for (const QString& base : domain.basePredicates()) all.append(Predicate::fromFormat(base));

  const QList<FilterField> fields = domain.fields();
  QList<Predicate> groups;
  for (const RuleGroup& group : groupByField(conditions)) {
    const FilterField* field = findField(fields, group.fieldID);
    if (!field) continue;
    QList<Predicate> alternatives;
    QList<Predicate> negations;  // each must hold
    for (const FilterCondition& condition : group.conditions) {
      // A rule goes to one of two lists: "is not" rules must hold together, because as
      // alternatives two of them would accept nearly any object.
      if (auto predicate = translate(*field, condition, ctx))
        (FilterOperators::isNegating(condition.op) ? negations : alternatives).append(*predicate);
    }
    QList<Predicate> allOf;  // the alternatives as one, then each negating rule
    // Two alternatives A, B and a negation N combine as (A OR B) AND N; a lone predicate is used
    // as it is.
    if (alternatives.size() == 1) allOf.append(alternatives.first());
    if (alternatives.size() > 1) allOf.append(Predicate::orPredicate(alternatives));
    allOf += negations;
    if (allOf.size() == 1) groups.append(allOf.first());
    if (allOf.size() > 1) groups.append(Predicate::andPredicate(allOf));
  }
  // Skipped when no group remains, which leaves the base predicates alone to decide.
  if (!groups.isEmpty()) all.append(Predicate::andPredicate(groups));
  return Predicate::andPredicate(all);
}

}  // namespace pellworth::FilterQueryEngine
