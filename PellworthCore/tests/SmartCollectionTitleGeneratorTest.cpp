/*
 * Checks the titles suggested for a smart collection from its rules. Each rule becomes a short
 * phrase or nothing, depending on field, operator and value, and the phrases are joined with
 * commas in rule order. Only fields in the list passed along count, so the helpers offer all of
 * them unless a test narrows that down. Part names come from an optional lookup, and number
 * formats from the default locale, which the fixture sets.
 */
#include "SmartCollections/SmartCollectionTitleGenerator.h"

#include "QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace pellworth {
namespace {

using F = FilterFieldID;
using O = FilterOperator;
using V = FilterValue;

// Every field gets the string kind, as only its id matters in these tests. The order is that of
// allCases, which OnlyTheDomainsFieldsCount relies on.
QList<FilterField> everyField() {
  QList<FilterField> fields;
  for (F id : FilterFieldIDs::allCases()) {
    fields.append({id, {}, FilterValueType::of(FilterValueType::Kind::string), {}, {}, {}, false, {}, false});
  }
  return fields;
}

QString titleOf(const QList<FilterCondition>& rules, const SmartCollectionTitleGenerator::PartNameLookup& lookup = {}) {
  return SmartCollectionTitleGenerator::title(rules, everyField(), lookup);
}

FilterCondition rule(F field, O op, const FilterValue& value) { return FilterCondition::make(field, op, value); }

// The identifier "x" appears in no expected title, so a phrase that used it instead of the display
// name would show.
FilterValue named(const QString& displayName) { return V::inventoryFilter({"x", displayName, {}, 1, std::nullopt}); }

// Prices such as 19.90 need a decimal point, so US English is made the default locale for each
// test and the previous one put back afterwards, leaving other tests untouched.
class TitleGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override { QLocale::setDefault(previous_); }
  QLocale previous_;
};

TEST_F(TitleGenerator, PhrasesPerRule) {
  // At these ends the next year cannot be computed without overflow, so "after max" has to keep
  // the number itself instead of adding one.
  const qint64 max = std::numeric_limits<qint64>::max();
  const qint64 min = std::numeric_limits<qint64>::min();
  // An empty title means that the rule adds no phrase.
  struct Case {
    FilterCondition condition;
    const char* title;
  };
  // Years are whole, so bounds shift by one: after 2015 becomes 2016+, and up to 1990 becomes
  // before 1991. Owned quantities do the same, more than 4 giving 5+, but piece counts say "over
  // 500". Prices show two decimals unless whole: 19.9 gives 19.90 and 20 stays 20. Price ranges
  // drop the fraction, 10.75 to 20.5 giving 10–20, and 1e30 must print in full though it is far
  // beyond 64 bits. A text value for a part is cut at the colon, so ":" leaves nothing to name.
  const Case cases[] = {
      {FilterCondition::year(O::greaterThan, 2015), "2016+"},
      {FilterCondition::year(O::greaterOrEqual, 2015), "2015+"},
      // A year range open at its start says so in words: "–1999" read as a negative year.
      {FilterCondition::year(O::lessThan, 2000), "before 2000"},
      {FilterCondition::year(O::lessOrEqual, 1990), "before 1991"},
      {FilterCondition::year(O::lessOrEqual, max), "before 9223372036854775807"},
      {FilterCondition::year(O::notEquals, 2010), "2010"},
      {FilterCondition::year(O::greaterThan, max), "9223372036854775807+"},
      {FilterCondition::year(O::lessThan, min), "before -9223372036854775808"},
      {rule(F::year, O::inRange, V::integerRange(1990, 1999)), "1990\u20131999"},
      {FilterCondition::pieceCount(O::equals, 300), "300 pcs"},
      // "Greater than" leaves the number itself out, and the title says so.
      {FilterCondition::pieceCount(O::greaterThan, 500), "over 500 pcs"},
      {FilterCondition::pieceCount(O::greaterOrEqual, 500), "500+ pcs"},
      {FilterCondition::pieceCount(O::lessThan, 10), "<10 pcs"},
      {rule(F::numParts, O::lessOrEqual, V::integer(10)), "\u226410 pcs"},
      {FilterCondition::pieceCount(O::notEquals, 300), ""},
      {rule(F::pieceCount, O::inRange, V::integerRange(100, 200)), "100\u2013200 pcs"},
      {FilterCondition::theme(O::equals, "Town > Police"), "Police"},
      {FilterCondition::theme(O::notEquals, "Town"), "Town"},
      {FilterCondition::setNumber(O::contains, "75192-1"), "75192-1"},
      {FilterCondition::name(O::contains, "police station"), "Police Station"},
      {rule(F::category, O::equals, V::string("technic  beams")), "Technic  Beams"},
      {*FilterCondition::pricePaid(O::lessOrEqual, 19.9), "\u226419.90"},
      {*FilterCondition::pricePaid(O::equals, 20), "20"},
      {*FilterCondition::pricePaid(O::greaterThan, 5.5), ">5.50"},
      {*FilterCondition::pricePaid(O::greaterOrEqual, 5.5), "\u22655.50"},
      {*FilterCondition::pricePaid(O::isNil, 5), ""},
      {rule(F::pricePaid, O::inRange, *V::numberRange(10.75, 20.5)), "10\u201320"},
      {rule(F::pricePaid, O::inRange, *V::numberRange(-0.5, 1e30)), "0\u20131000000000000000019884624838656"},
      {FilterCondition::isFavorite(true), "Favorites"},
      {FilterCondition::isFavorite(false), ""},
      {rule(F::onMyWishlist, O::equals, V::boolean(true)), "Wishlisted"},
      {rule(F::onMyWishlist, O::equals, V::boolean(false)), ""},
      {rule(F::inMyCollection, O::equals, V::boolean(true)), "Owned"},
      {rule(F::inMyCollection, O::equals, V::boolean(false)), "Not Owned"},
      {rule(F::partNumber, O::equals, V::string("3001")), "Part 3001"},
      {rule(F::color, O::contains, V::string("dark bluish gray")), "Dark Bluish Gray Parts"},
      {rule(F::figNum, O::equals, V::string("sw0001")), "Minifig sw0001"},
      {rule(F::quantityOwned, O::greaterOrEqual, V::integer(4)), "4+ Owned"},
      {rule(F::quantityOwned, O::greaterThan, V::integer(4)), "5+ Owned"},
      {rule(F::quantityOwned, O::lessOrEqual, V::integer(4)), "\u22644 Owned"},
      {rule(F::quantityOwned, O::notEquals, V::integer(4)), ""},
      {rule(F::containsPart, O::equals, named("Brick 2 x 4")), "With Brick 2 x 4"},
      {rule(F::containsPart, O::equals, named("")), ""},
      {rule(F::containsPartName, O::equals, named("arch")), "With arch"},
      {rule(F::containsMinifigName, O::equals, named("Luke")), "With Luke"},
      {rule(F::containsPart, O::equals, V::string("3001:5")), "With Part 3001"},
      {rule(F::containsPart, O::equals, V::string(":")), ""},
      {FilterCondition::year(O::equals, 0), "0"},
      {rule(F::year, O::equals, V::string("abc")), ""},
      {FilterCondition::name(O::equals, ""), ""},
      {FilterCondition::isDisposed(true), ""},
      {FilterCondition::retired(true), ""},
      {FilterCondition::dateAddedWithin(7), ""},
      {FilterCondition::overallCondition(O::equals, "new"), ""},
  };
  for (const Case& c : cases) {
    // The expected texts hold dashes and signs outside ASCII, so they are read as UTF-8.
    EXPECT_EQ(titleOf({c.condition}), QString::fromUtf8(c.title))
        << FilterFieldIDs::rawValue(c.condition.fieldID).toStdString();
  }
}

TEST_F(TitleGenerator, JoinsPhrasesAndSkipsRulesWithout) {
  EXPECT_EQ(titleOf({}), "");
  // The middle rule has text where a year belongs and gives no phrase. It must not leave an empty
  // place between two commas either.
  EXPECT_EQ(titleOf({FilterCondition::year(O::greaterOrEqual, 2015), rule(F::year, O::equals, V::string("abc")),
                     FilterCondition::pieceCount(O::greaterThan, 500)}),
            "2015+, over 500 pcs");
}

TEST_F(TitleGenerator, OnlyTheDomainsFieldsCount) {
  // Picking by enum value works because everyField follows allCases, which must list the fields in
  // enum order from zero.
  const QList<FilterField> yearOnly{everyField().at(int(F::year))};
  // The favourite rule would read "Favorites" if its field were offered. Here it is passed over
  // without affecting the year.
  EXPECT_EQ(SmartCollectionTitleGenerator::title(
                {FilterCondition::isFavorite(true), FilterCondition::year(O::equals, 1999)}, yearOnly),
            "1999");
  EXPECT_EQ(SmartCollectionTitleGenerator::title({FilterCondition::isFavorite(true)}, yearOnly), "");
}

TEST_F(TitleGenerator, PartNamesComeFromTheLookup) {
  QStringList asked;
  // Knows one part only, and records each question so that the test can see what was asked.
  const auto lookup = [&](const QString& part) -> std::optional<QString> {
    asked.append(part);
    if (part == "3001") return QString("Brick 2 x 4");
    return std::nullopt;
  };
  // A name found is added in brackets after the number. For an unknown part the phrase ends with
  // the number.
  EXPECT_EQ(titleOf({rule(F::containsPart, O::equals, V::string("3001:5"))}, lookup), "With Part 3001 (Brick 2 x 4)");
  EXPECT_EQ(titleOf({rule(F::containsPart, O::equals, V::string("3002"))}, lookup), "With Part 3002");
  // The lookup gets the bare number, without the ":5" behind it, and is asked once per title.
  EXPECT_EQ(asked, QStringList({"3001", "3002"}));
}

}  // namespace
}  // namespace pellworth
