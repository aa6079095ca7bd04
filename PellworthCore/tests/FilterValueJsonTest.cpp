/*
 * Checks the JSON form of filter values and filter conditions in both directions: toJson is
 * compared byte for byte with compact text, and fromJson must give an equal object or, for
 * malformed input, nothing. The helpers at the top build UTC dates, convert between objects and
 * text, and supply a sample inventory filter. The tests then move from a single value to a whole
 * condition and on to an encoded list, where one unreadable rule makes the whole decode fail.
 * Factories that can refuse their input return an optional, which is why some results are
 * dereferenced and others are not.
 */
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterValue.h"

#include <QJsonDocument>
#include <QTimeZone>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pellworth {
namespace {

// Fixed to UTC so that the expected seconds do not depend on the time zone of the machine that
// runs the tests.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// QJsonObject keeps its keys sorted, so expected texts must list them alphabetically ("max" before
// "min" before "type") and without spaces.
QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A text with a syntax error parses to a null document, whose object() is empty, so a mistyped
// literal reads just like {}. Take care when adding malformed cases: a typo would make them pass
// for the wrong reason.
std::optional<FilterValue> readValue(const char* json) {
  return FilterValue::fromJson(QJsonDocument::fromJson(json).object());
}

// Without an argument the filter has no upper quantity, which is a different value from one with a
// number there.
FilterValue::InventoryFilter brick(std::optional<qint64> max = std::nullopt) {
  return {"3001", "Brick 2 x 4", {"red", "blue"}, 2, max};
}

TEST(FilterValueJson, EachKindWritesItsKeysAndReadsBack) {
  struct Case {
    FilterValue value;
    const char* json;
  };
  // The largest qint64 has no exact double, so this case fails if an integer passes through a
  // double while being written or read.
  const qint64 big = std::numeric_limits<qint64>::max();
  // Dates are written as seconds from the start of 2001 in UTC: that moment is 0, one and a half
  // seconds later is 1.5, and 23:59 on the day before is -60. Fractions and negative numbers must
  // both survive.
  const Case cases[] = {
      {FilterValue::boolean(true), R"({"type":"bool","value":true})"},
      {FilterValue::string("Town \"Police\""), R"({"type":"string","value":"Town \"Police\""})"},
      {*FilterValue::date(utc(2001, 1, 1)), R"({"type":"date","value":0})"},
      {*FilterValue::date(utc(2001, 1, 1, 0, 0, 1, 500)), R"({"type":"date","value":1.5})"},
      {*FilterValue::date(utc(2000, 12, 31, 23, 59, 0)), R"({"type":"date","value":-60})"},
      {*FilterValue::number(12.25), R"({"type":"number","value":12.25})"},
      {FilterValue::integer(big), R"({"type":"integer","value":9223372036854775807})"},
      {FilterValue::daysAgo(-3), R"({"type":"daysAgo","value":-3})"},
      {FilterValue::integerRange(3, 7), R"({"max":7,"min":3,"type":"integerRange"})"},
      {*FilterValue::numberRange(0.5, 20), R"({"max":20,"min":0.5,"type":"numberRange"})"},
      {FilterValue::inventoryFilter(brick()),
       R"({"colorGroupRawValues":["red","blue"],"displayName":"Brick 2 x 4","identifier":"3001","minQuantity":2,"type":"inventoryFilter"})"},
      {FilterValue::inventoryFilter(brick(5)),
       R"({"colorGroupRawValues":["red","blue"],"displayName":"Brick 2 x 4","identifier":"3001","maxQuantity":5,"minQuantity":2,"type":"inventoryFilter"})"},
      {FilterValue::none(), R"({"type":"none"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compact(c.value.toJson()), QByteArray(c.json));
    // readValue returns an optional; an empty one differs from the plain value, so a failed read
    // fails here without a check of its own.
    EXPECT_EQ(readValue(c.json), c.value) << c.json;
  }
}

TEST(FilterValueJson, OptionalInventoryKeysMayBeMissingOrNull) {
  // The expected filter has an empty colour list and no maximum, whether the two keys are absent
  // or null in the text.
  const FilterValue::InventoryFilter expected{"3001", "Brick", {}, 1, std::nullopt};
  for (
      const char* json :
      {R"({"type":"inventoryFilter","identifier":"3001","displayName":"Brick","minQuantity":1})",
       R"({"type":"inventoryFilter","identifier":"3001","displayName":"Brick","minQuantity":1,"maxQuantity":null,"colorGroupRawValues":null})"}) {
    auto value = readValue(json);
    // The assertion ends the test on a failed read, before the value is dereferenced below.
    ASSERT_TRUE(value) << json;
    EXPECT_EQ(*value->asInventoryFilter(), expected);
    // Written back: the colour list appears as an empty array, the maximum stays out.
    EXPECT_EQ(
        compact(value->toJson()),
        R"({"colorGroupRawValues":[],"displayName":"Brick","identifier":"3001","minQuantity":1,"type":"inventoryFilter"})");
  }
}

TEST(FilterValueJson, UnknownKeysAreIgnored) {
  EXPECT_EQ(readValue(R"({"type":"integer","value":4,"unit":"pcs"})"), FilterValue::integer(4));
  // A stray "value" beside "none" is skipped as well, although the other kinds with a single
  // payload use that key.
  EXPECT_EQ(readValue(R"({"type":"none","value":1})"), FilterValue::none());
}

TEST(FilterValueJson, MalformedValuesAreUnreadable) {
  // The type must be a string in the exact case, and payloads are not converted: 1 is no bool and
  // "5" is no integer. The integer 9223372036854775808 is one above the largest qint64 and 5.5 is
  // not whole, so both are refused rather than clamped or rounded. The inventory keys that may be
  // missing or null are still refused when present with the wrong type, such as a colour list
  // holding 1.
  for (
      const char* json : {
          R"({})",
          R"({"type":"None"})",
          R"({"type":5})",
          R"({"type":"integer"})",
          R"({"type":"integer","value":"5"})",
          R"({"type":"integer","value":5.5})",
          R"({"type":"integer","value":9223372036854775808})",
          R"({"type":"daysAgo","value":null})",
          R"({"type":"bool","value":1})",
          R"({"type":"string","value":null})",
          R"({"type":"number","value":"1.5"})",
          R"({"type":"date","value":"2020-01-01"})",
          R"({"type":"date","value":1e300})",
          R"({"type":"integerRange","min":1})",
          R"({"type":"numberRange","min":1,"max":"2"})",
          R"({"type":"inventoryFilter","identifier":"3001","displayName":"Brick"})",
          R"({"type":"inventoryFilter","identifier":"3001","minQuantity":1})",
          R"({"type":"inventoryFilter","identifier":"3001","displayName":"B","minQuantity":1,"colorGroupRawValues":[1]})",
          R"({"type":"inventoryFilter","identifier":"3001","displayName":"B","minQuantity":1,"colorGroupRawValues":"red"})",
          R"({"type":"inventoryFilter","identifier":"3001","displayName":"B","minQuantity":1,"maxQuantity":"3"})",
      }) {
    EXPECT_FALSE(readValue(json)) << json;
  }
}

// JSON has no form for NaN or infinity, and NaN is not equal to itself, so such a value could
// neither be written nor compared. The factories stop it at creation, in either end of a range
// too.
TEST(FilterValue, NonFiniteNumbersAndInvalidDatesAreRefused) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(FilterValue::number(nan));
  EXPECT_FALSE(FilterValue::number(-inf));
  EXPECT_FALSE(FilterValue::numberRange(1, inf));
  EXPECT_FALSE(FilterValue::numberRange(nan, 1));
  EXPECT_FALSE(FilterValue::date(QDateTime()));
  // The condition factories pass the refusal on instead of building a rule around a missing value.
  EXPECT_FALSE(FilterCondition::pricePaid(FilterOperator::equals, nan));
  EXPECT_FALSE(FilterCondition::dateAdded(FilterOperator::greaterThan, QDateTime()));
  // A price of zero is a real value and must not be taken for a missing one.
  EXPECT_TRUE(FilterCondition::pricePaid(FilterOperator::equals, 0.0));
}

TEST(FilterValue, EqualityNeedsTheSameKind) {
  // Both hold the number 5, so the kind itself has to take part in the comparison.
  EXPECT_NE(FilterValue::integer(5), FilterValue::daysAgo(5));
  EXPECT_NE(*FilterValue::number(5.0), FilterValue::integer(5));
  EXPECT_NE(FilterValue::string(""), FilterValue::none());
  // Noon in UTC and 13:00 at an offset of 3600 seconds are the same instant, and dates are
  // compared by instant, not by how they are displayed.
  EXPECT_EQ(*FilterValue::date(utc(2020, 5, 1, 12)),
            *FilterValue::date(utc(2020, 5, 1, 12).toTimeZone(QTimeZone(3600))));
  EXPECT_NE(FilterValue::inventoryFilter(brick(3)), FilterValue::inventoryFilter(brick()));
}

TEST(FilterConditionJson, WritesUpperCaseIdAndReadsEitherCase) {
  // The id is given in lower case on purpose: the writer has to produce upper case whatever
  // spelling it was parsed from.
  const QUuid id = QUuid::fromString(QStringLiteral("6f1c2b1e-8a0d-4c3e-9b1f-2a3b4c5d6e7f"));
  const FilterCondition condition{id, FilterFieldID::year, FilterOperator::greaterOrEqual, FilterValue::integer(2015)};
  EXPECT_EQ(
      compact(condition.toJson()),
      R"({"fieldID":"year","id":"6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F","op":">=","value":{"type":"integer","value":2015}})");
  // Both spellings parse to the same id, so the condition read from lower-case text equals the one
  // built above.
  auto lower = FilterCondition::fromJson(
      QJsonDocument::fromJson(
          R"({"id":"6f1c2b1e-8a0d-4c3e-9b1f-2a3b4c5d6e7f","fieldID":"year","op":">=","value":{"type":"integer","value":2015}})")
          .object());
  EXPECT_EQ(lower, condition);
}

TEST(FilterConditionJson, EveryKeyIsRequired) {
  const char* valid =
      R"({"id":"6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F","fieldID":"year","op":"=","value":{"type":"integer","value":1}})";
  // Shows that the base text is readable, so that the refusals below come from the one part that
  // each text changes.
  ASSERT_TRUE(FilterCondition::fromJson(QJsonDocument::fromJson(valid).object()));
  // The id in braces needs attention, since QUuid itself parses that form; the reader has to be
  // stricter than QUuid. Field names and operators are matched exactly, so "Year" and "==" fail,
  // and a bare 1 cannot stand for a value object.
  for (
      const char* json : {
          R"({"fieldID":"year","op":"=","value":{"type":"integer","value":1}})",
          R"({"id":"{6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F}","fieldID":"year","op":"=","value":{"type":"integer","value":1}})",
          R"({"id":"not-a-uuid","fieldID":"year","op":"=","value":{"type":"integer","value":1}})",
          R"({"id":"6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F","fieldID":"Year","op":"=","value":{"type":"integer","value":1}})",
          R"({"id":"6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F","fieldID":"year","op":"==","value":{"type":"integer","value":1}})",
          R"({"id":"6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F","fieldID":"year","op":"="})",
          R"({"id":"6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F","fieldID":"year","op":"=","value":1})",
      }) {
    EXPECT_FALSE(FilterCondition::fromJson(QJsonDocument::fromJson(json).object())) << json;
  }
}

TEST(FilterCondition, ConvenienceConstructorsMakeDistinctRulesWithEqualValues) {
  const auto a = FilterCondition::year(FilterOperator::equals, 1999);
  const auto b = FilterCondition::year(FilterOperator::equals, 1999);
  // The arguments are the same, so the rules differ by their ids, which count in equality. Compare
  // the value, as below, to see whether two rules hold the same one.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.value, b.value);
  // The shortcut spreads its one number over three fields: 7 becomes the field dateAdded, the
  // operator withinLast and a value of 7 daysAgo.
  const auto within = FilterCondition::dateAddedWithin(7);
  EXPECT_EQ(within.fieldID, FilterFieldID::dateAdded);
  EXPECT_EQ(within.op, FilterOperator::withinLast);
  EXPECT_EQ(within.value, FilterValue::daysAgo(7));
  EXPECT_EQ(FilterCondition::retired(true).value, FilterValue::boolean(true));
}

TEST(FilterConditionList, RoundTripsAndRefusesAnyUnreadableRule) {
  const QList<FilterCondition> rules{FilterCondition::isFavorite(true),
                                     FilterCondition::theme(FilterOperator::equals, "Town"),
                                     *FilterCondition::pricePaid(FilterOperator::lessThan, 9.99)};
  // Equality includes the ids, so they must survive the round trip along with the field, operator
  // and value.
  EXPECT_EQ(FilterCondition::decodeList(FilterCondition::encodeList(rules)), rules);
  EXPECT_EQ(FilterCondition::encodeList({}), "[]");

  // Renaming one field spoils one rule of three. The decode must fail as a whole, because dropping
  // the bad rule would quietly change what the list selects.
  QByteArray oneBad = FilterCondition::encodeList(rules);
  oneBad.replace("\"theme\"", "\"themes\"");
  EXPECT_FALSE(FilterCondition::decodeList(oneBad));
  // Empty text is unreadable here, unlike in decodeStoredList. The other texts cover a syntax
  // error, an object in place of the array, an element that is no object, and an object without
  // its keys.
  for (const char* text : {"", "not json", "{}", "[1]", "[{}]"}) {
    EXPECT_FALSE(FilterCondition::decodeList(text)) << text;
  }
}

// Stored text that is absent, null or an empty array gives a list that is present but empty.
// Unreadable text gives no list at all, so a caller can tell damaged data from a collection
// without rules.
TEST(FilterConditionList, StoredTextAbsentOrEmptyHoldsNoRules) {
  EXPECT_EQ(FilterCondition::decodeStoredList(std::nullopt), QList<FilterCondition>());
  EXPECT_EQ(FilterCondition::decodeStoredList(QString()), QList<FilterCondition>());
  EXPECT_EQ(FilterCondition::decodeStoredList(QStringLiteral("[]")), QList<FilterCondition>());
  EXPECT_FALSE(FilterCondition::decodeStoredList(QStringLiteral("[{\"id\":1}]")));
}

}  // namespace
}  // namespace pellworth
