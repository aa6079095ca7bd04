/*
 * Pins the fixed vocabulary that filter rules are built from: the raw texts of fields and
 * operators, the options offered by pickers, and the equality of value types. Raw texts are mapped
 * to enum values and back and must match exactly, since near misses are refused. Picker options
 * are identified by their value while the label is display text, and picker types build their own
 * equality on that. Several tests compare whole lists, so a change in order or count fails them as
 * well.
 */
#include "SmartCollections/FilterFieldID.h"
#include "SmartCollections/FilterOperator.h"
#include "SmartCollections/FilterPickerOption.h"
#include "SmartCollections/FilterValueType.h"

#include <QSet>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

// Keeps the order and any duplicates of the options, so the comparisons below check both.
QStringList values(const QList<FilterPickerOption>& options) {
  QStringList list;
  for (const auto& option : options) list.append(option.value());
  return list;
}

TEST(FilterFieldID, RawValuesRoundTripAndAreDistinct) {
  // Two fields with the same raw text would collapse into one entry, so the final size proves both
  // that the texts are distinct and that there are 33 of them. A new field has to raise that
  // number.
  QSet<QString> seen;
  for (FilterFieldID id : FilterFieldIDs::allCases()) {
    const QString raw = FilterFieldIDs::rawValue(id);
    EXPECT_EQ(FilterFieldIDs::fromRawValue(raw), id) << raw.toStdString();
    seen.insert(raw);
  }
  EXPECT_EQ(seen.size(), 33);
  EXPECT_EQ(FilterFieldIDs::rawValue(FilterFieldID::containsMinifigName), "containsMinifigName");
}

TEST(FilterFieldID, AcceptsOnlyExactRawValues) {
  EXPECT_EQ(FilterFieldIDs::fromRawValue("year"), FilterFieldID::year);
  EXPECT_EQ(FilterFieldIDs::fromRawValue("isWishlisted"), FilterFieldID::isWishlisted);
  // There is no trimming, case folding or translation from underscore spelling: a trailing space
  // is enough to be refused.
  for (const char* bad : {"Year", "year ", "", "overall_condition"}) {
    EXPECT_FALSE(FilterFieldIDs::fromRawValue(bad)) << bad;
  }
}

TEST(FilterOperator, SymbolsLabelsAndOrder) {
  struct Case {
    FilterOperator op;
    const char* raw;
    const char* labelKey;
  };
  // The rows stand in the order that allCases must have, because the loop compares them by index.
  const Case cases[] = {
      {FilterOperator::equals, "=", "smartCollection.op.equals"},
      {FilterOperator::notEquals, "!=", "smartCollection.op.notEquals"},
      {FilterOperator::contains, "~", "smartCollection.op.contains"},
      {FilterOperator::notContains, "!~", "smartCollection.op.notContains"},
      {FilterOperator::greaterThan, ">", "smartCollection.op.greaterThan"},
      {FilterOperator::lessThan, "<", "smartCollection.op.lessThan"},
      {FilterOperator::greaterOrEqual, ">=", "smartCollection.op.greaterOrEqual"},
      {FilterOperator::lessOrEqual, "<=", "smartCollection.op.lessOrEqual"},
      {FilterOperator::isNil, "nil", "smartCollection.op.isEmpty"},
      {FilterOperator::isNotNil, "!nil", "smartCollection.op.isNotEmpty"},
      {FilterOperator::withinLast, "within", "smartCollection.op.withinLast"},
      {FilterOperator::beforeLast, "before", "smartCollection.op.beforeLast"},
      {FilterOperator::inRange, "...", "smartCollection.op.inRange"},
  };
  // Asserted before the loop, so that indexing allCases with the row numbers stays in bounds.
  ASSERT_EQ(FilterOperators::allCases().size(), 13);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(FilterOperators::allCases()[qsizetype(i)], c.op);
    EXPECT_EQ(FilterOperators::rawValue(c.op), c.raw);
    EXPECT_EQ(FilterOperators::fromRawValue(c.raw), c.op);
    EXPECT_EQ(FilterOperators::labelKey(c.op), c.labelKey);
    // A name equal to its key means that the lookup found no text for it.
    EXPECT_NE(FilterOperators::displayName(c.op), c.labelKey) << "no English text for " << c.labelKey;
  }
}

TEST(FilterOperator, RejectsLookalikes) {
  // The first entry is the single ellipsis character, which looks like the three dots of inRange
  // but is another string. The last is the name of an enumerator, not its symbol.
  for (const char* bad : {"\u2026", "..", "==", "NIL", " =", "equals"}) {
    EXPECT_FALSE(FilterOperators::fromRawValue(QString::fromUtf8(bad))) << bad;
  }
}

TEST(FilterPickerOption, EqualityAndHashUseTheValueOnly) {
  // The same value under two label keys: the labels differ, yet the options are equal. Their
  // hashes must then agree, or a hashed container could hold both.
  const FilterPickerOption a("good", "smartCollection.enumValue.new");
  const FilterPickerOption b("good", "smartCollection.enumValue.used");
  EXPECT_NE(a.label(), b.label());
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_EQ(a.id(), "good");
}

TEST(FilterPickerOption, ListsOfferTheValuesTheStoreKeeps) {
  // The order is part of the expectation here, and "unknown" comes first, while the completeness
  // options end with it.
  EXPECT_EQ(values(FilterPickerOption::acquisitionTypes()),
            QStringList({"unknown", "purchased", "gift", "gwp", "traded", "won", "found", "inherited", "other"}));
  EXPECT_EQ(values(FilterPickerOption::conditions()), QStringList({"new", "used"}));
  EXPECT_EQ(values(FilterPickerOption::builtStatuses()),
            QStringList({"built", "disassembled", "partially_built", "never_built"}));
  EXPECT_EQ(values(FilterPickerOption::stickerStatuses()),
            QStringList({"applied", "unapplied", "partially_applied", "no_stickers"}));
  EXPECT_EQ(values(FilterPickerOption::completenessOptions()), QStringList({"complete", "incomplete", "unknown"}));
  EXPECT_EQ(values(FilterPickerOption::sourceTypes()), QStringList({"set", "external"}));
  EXPECT_EQ(values(FilterPickerOption::yesNo()), QStringList({"yes", "no"}));
}

TEST(FilterPickerOption, EveryListedOptionHasALabel) {
  // Takes the addresses of the returned lists, so the accessors must return references to lists
  // that outlive the call, not temporaries.
  for (const auto* list :
       {&FilterPickerOption::acquisitionTypes(), &FilterPickerOption::conditions(),
        &FilterPickerOption::builtStatuses(), &FilterPickerOption::stickerStatuses(),
        &FilterPickerOption::completenessOptions(), &FilterPickerOption::sourceTypes(), &FilterPickerOption::yesNo()}) {
    for (const auto& option : *list) {
      const QString& label = option.label();
      // A label that still begins with a key prefix was not translated. Two prefixes are tested
      // because label keys may come from either group.
      EXPECT_FALSE(label.startsWith("smartCollection.") || label.startsWith("enum."))
          << option.value().toStdString() << " has no label";
    }
  }
  // Built once: every access returns the same list.
  EXPECT_EQ(&FilterPickerOption::conditions(), &FilterPickerOption::conditions());
}

TEST(FilterValueType, PickerTypesCompareOptionValuesInOrder) {
  // b and bRelabelled share the value "b" and differ in the label key, so a picker holding one
  // equals a picker holding the other. Swapping the options or leaving one out makes the types
  // differ.
  const FilterPickerOption a("a", "x"), b("b", "y"), bRelabelled("b", "z");
  using T = FilterValueType;
  EXPECT_EQ(T::enumPicker({a, b}), T::enumPicker({a, bRelabelled}));
  EXPECT_NE(T::enumPicker({a, b}), T::enumPicker({b, a}));
  EXPECT_NE(T::enumPicker({a, b}), T::enumPicker({a}));
  EXPECT_EQ(T::of(T::Kind::theme), T::of(T::Kind::theme));
  EXPECT_NE(T::of(T::Kind::theme), T::of(T::Kind::string));
}

}  // namespace
}  // namespace pellworth
