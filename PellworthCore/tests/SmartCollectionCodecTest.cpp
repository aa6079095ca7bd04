/*
 * Covers the exchange file for smart collections and the planning of an import. Encode writes a
 * versioned JSON document, and decode reads it back or reports a CodecError, checking the version
 * before the structure and then whether each rule's value suits its field and length limit.
 * planImport then compares the decoded collections with the stored ones by domain and canonical
 * rule text, drops duplicates and hands out sort orders after the existing ones. Rule identifiers
 * are new on every read, so the tests compare canonical text instead.
 */
#include "SmartCollections/SmartCollectionCodec.h"

#include "Localization.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

namespace Codec = SmartCollectionCodec;
using Transfer = Codec::CollectionTransfer;

// Fills the rest with fixed values: icon star, any rule may match, grid display, sorted by year
// descending.
Transfer transfer(const QString& name, const QString& domain, QList<FilterCondition> rules) {
  return {name, domain, "star", false, rules, "grid", "year", false};
}

// Rules read from a file get new identifiers; compare everything else.
void expectSameCollections(const QList<Transfer>& actual, const QList<Transfer>& expected) {
  // Stops this helper before a shorter list is indexed past its end. The calling test still
  // carries on.
  ASSERT_EQ(actual.size(), expected.size());
  for (qsizetype i = 0; i < actual.size(); ++i) {
    // The canonical text holds field, operator and value but no identifier, so equal rules give
    // equal text.
    EXPECT_EQ(Codec::canonicalConditionsJSON(actual[i].conditions),
              Codec::canonicalConditionsJSON(expected[i].conditions));
    Transfer a = actual[i];
    // With the rules made identical, identifiers included, the comparison below covers just the
    // other fields.
    a.conditions = expected[i].conditions;
    EXPECT_EQ(a, expected[i]);
  }
}

// Turns decode's result round: nullopt means the file was accepted, a value says why it was
// refused.
std::optional<Codec::CodecError> decodeError(const QByteArray& bytes) {
  Codec::CodecError error = Codec::CodecError::invalidFormat();
  if (Codec::decode(bytes, &error)) return std::nullopt;
  return error;
}

TEST(SmartCollectionCodec, WritesTheExactCompactFile) {
  const Transfer lego{"Big Town",
                      "allSets",
                      "building.2",
                      true,
                      {FilterCondition::theme(FilterOperator::equals, "Town"),
                       FilterCondition::pieceCount(FilterOperator::greaterThan, 500)},
                      "list",
                      "name",
                      true};
  // The text is compared byte for byte: keys in alphabetical order, no spaces, and no rule
  // identifiers. Operators appear as symbols, so greaterThan becomes ">".
  EXPECT_EQ(Codec::encode({lego}, false),
            QByteArray(R"({"collections":[{"conditions":[)"
                       R"({"field":"theme","op":"=","value":{"type":"string","value":"Town"}},)"
                       R"({"field":"pieceCount","op":">","value":{"type":"integer","value":500}}],)"
                       R"("displayMode":"list","domain":"allSets","icon":"building.2","matchAll":true,)"
                       R"("name":"Big Town","sortAscending":true,"sortColumn":"name"}],"version":1})"));
  EXPECT_EQ(Codec::encode({}, false), R"({"collections":[],"version":1})");
  EXPECT_EQ(Codec::encode({transfer("E", "myParts", {})}, false),
            R"({"collections":[{"conditions":[],"displayMode":"grid","domain":"myParts","icon":"star",)"
            R"("matchAll":false,"name":"E","sortAscending":false,"sortColumn":"year"}],"version":1})");
}

TEST(SmartCollectionCodec, RoundTripsCompactAndPretty) {
  FilterValue::InventoryFilter figure{"sw0001", "Luke", {}, 1, 3};
  // The name mixes accented letters, a slash and quotes to exercise escaping, and the rules cover
  // boolean, day count, number and inventory values. 12.5 has an exact binary form, so it survives
  // as text. An empty name and an empty rule list are valid too.
  const QList<Transfer> collections{
      transfer("Ünïcødé / \"quoted\"", "myCollection",
               {FilterCondition::isFavorite(true), FilterCondition::dateAddedWithin(30),
                *FilterCondition::pricePaid(FilterOperator::greaterThan, 12.5),
                FilterCondition::make(FilterFieldID::containsMinifig, FilterOperator::equals,
                                      FilterValue::inventoryFilter(figure))}),
      transfer("", "allParts", {}),
  };
  for (bool pretty : {false, true}) {
    auto decoded = Codec::decode(Codec::encode(collections, pretty));
    ASSERT_TRUE(decoded) << pretty;
    expectSameCollections(*decoded, collections);
  }
  EXPECT_TRUE(Codec::encode(collections, true).contains('\n'));
}

TEST(SmartCollectionCodec, DecodedRulesGetNewIdentifiersEvenWhenTheFileHasOne) {
  // Besides the rule's own id, the file carries an unknown key "extra", which must not get it
  // refused.
  const QByteArray file =
      R"({"version":1,"collections":[{"conditions":[{"id":"6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F",)"
      R"("field":"year","op":"=","value":{"type":"integer","value":1999}}],"displayMode":"list",)"
      R"("domain":"allSets","icon":"x","matchAll":true,"name":"N","sortAscending":true,"sortColumn":"name","extra":1}]})";
  auto first = Codec::decode(file);
  auto second = Codec::decode(file);
  ASSERT_TRUE(first && second);
  const QUuid id = first->at(0).conditions.at(0).id;
  EXPECT_FALSE(id.isNull());
  EXPECT_NE(id, QUuid::fromString(QStringLiteral("6F1C2B1E-8A0D-4C3E-9B1F-2A3B4C5D6E7F")));
  // The same bytes read twice give two identifiers, so importing a file a second time never yields
  // rules that share one.
  EXPECT_NE(id, second->at(0).conditions.at(0).id);
  EXPECT_EQ(first->at(0).conditions.at(0).value, FilterValue::integer(1999));
}

TEST(SmartCollectionCodec, VersionIsCheckedFirst) {
  // The collections value is malformed as well, so getting unsupportedVersion instead of
  // invalidFormat shows that the version was looked at first.
  auto newer = decodeError(R"({"version":2,"collections":"not even a list"})");
  ASSERT_TRUE(newer);
  EXPECT_EQ(*newer, Codec::CodecError::unsupportedVersion(2));
  EXPECT_TRUE(newer->errorDescription().contains("2"));
  EXPECT_NE(newer->errorDescription(), localized(QStringLiteral("smartCollection.codec.invalidFormat")));

  // Lower versions are read like version 1, even zero and negative ones. Version 2 above is
  // refused.
  for (const char* older : {R"({"version":0,"collections":[]})", R"({"version":-4,"collections":[]})"}) {
    auto decoded = Codec::decode(older);
    ASSERT_TRUE(decoded) << older;
    EXPECT_TRUE(decoded->isEmpty());
  }
}

TEST(SmartCollectionCodec, MalformedFilesAreInvalidFormat) {
  const char* collection = R"({"conditions":[],"displayMode":"list","domain":"allSets","icon":"x","matchAll":true,)"
                           R"("name":"N","sortAscending":true,"sortColumn":"name"})";
  const QByteArray valid = QByteArray(R"({"version":1,"collections":[)") + collection + "]}";
  // The files derived from this one below are each spoilt in one place, so their refusal means
  // something only if the base itself is accepted.
  ASSERT_TRUE(Codec::decode(valid));

  // The version must be a whole JSON number: "1" and 1.5 both fail. One bad rule spoils the whole
  // file: the year rule before the unknown field "nope" is fine, yet nothing is imported.
  QList<QByteArray> files{
      "",
      "[]",
      "not json",
      R"({"collections":[]})",
      R"({"version":"1","collections":[]})",
      R"({"version":1.5,"collections":[]})",
      R"({"version":1})",
      R"({"version":1,"collections":{}})",
      R"({"version":1,"collections":[1]})",
      R"({"version":1,"collections":[{"conditions":[{"field":"year","op":"=","value":{"type":"integer","value":"x"}}],)"
      R"("displayMode":"list","domain":"allSets","icon":"x","matchAll":true,"name":"N","sortAscending":true,"sortColumn":"name"}]})",
      R"({"version":1,"collections":[{"conditions":[{"field":"year","op":"=","value":{"type":"integer","value":1}}, {"field":"nope","op":"=","value":{"type":"none"}}],)"
      R"("displayMode":"list","domain":"allSets","icon":"x","matchAll":true,"name":"N","sortAscending":true,"sortColumn":"name"}]})",
      R"({"version":1,"collections":[{"conditions":[{"field":"year","value":{"type":"none"}}],)"
      R"("displayMode":"list","domain":"allSets","icon":"x","matchAll":true,"name":"N","sortAscending":true,"sortColumn":"name"}]})",
  };
  // Each of the eight collection keys is required and typed.
  for (const char* key :
       {"conditions", "displayMode", "domain", "icon", "matchAll", "name", "sortAscending", "sortColumn"}) {
    QByteArray missing = valid;
    // Renaming a key removes it and leaves an unknown one, which alone would be ignored. For
    // "name" this also changes the value of sortColumn, but that stays a string, so the missing
    // key is still the reason for refusal.
    missing.replace(QByteArray("\"") + key + "\"", "\"other\"");
    files.append(missing);
  }
  QByteArray wrongType = valid;
  // replace changes the array in place and returns it, so the altered bytes are what gets
  // appended.
  files.append(wrongType.replace("\"matchAll\":true", "\"matchAll\":\"true\""));
  for (const QByteArray& file : files) {
    auto error = decodeError(file);
    ASSERT_TRUE(error) << file.constData();
    EXPECT_EQ(*error, Codec::CodecError::invalidFormat()) << file.constData();
  }
}

TEST(SmartCollectionCodec, ErrorDescriptionsAreUserTexts) {
  for (const auto& error : {Codec::CodecError::invalidFormat(), Codec::CodecError::unsupportedVersion(7),
                            Codec::CodecError::tooManyCollections(32767)}) {
    // A text that still starts with its key was not translated, and a leftover percent sign is a
    // placeholder nobody filled.
    EXPECT_FALSE(error.errorDescription().startsWith("smartCollection."));
    EXPECT_FALSE(error.errorDescription().contains("%"));
  }
}

TEST(SmartCollectionCodec, CanonicalTextIgnoresIdentifiersButNotOrder) {
  const auto favorite = FilterCondition::isFavorite(true);
  EXPECT_EQ(Codec::canonicalConditionsJSON({favorite}),
            R"([{"field":"isFavorite","op":"=","value":{"type":"bool","value":true}}])");
  EXPECT_EQ(Codec::canonicalConditionsJSON({}), "[]");

  const auto year = FilterCondition::year(FilterOperator::lessThan, 2000);
  // Built separately from year with the same content, so the two lists below can match only if
  // identifiers stay out of the text.
  const auto sameYear = FilterCondition::year(FilterOperator::lessThan, 2000);
  EXPECT_EQ(Codec::canonicalConditionsJSON({favorite, year}),
            Codec::canonicalConditionsJSON({FilterCondition::isFavorite(true), sameYear}));
  // Swapping two rules gives another text, so a reordered collection does not count as a
  // duplicate.
  EXPECT_NE(Codec::canonicalConditionsJSON({favorite, year}), Codec::canonicalConditionsJSON({year, favorite}));
  // The key joins domain and canonical rules with a bar, so equal rules in different domains stay
  // apart.
  EXPECT_EQ(Codec::duplicateKey("allSets", {}), "allSets|[]");
}

// A rule whose value is not of the kind its field takes would filter by something nobody chose:
// the file is refused naming the collection and the field.
TEST(SmartCollectionCodec, ARuleWhoseValueItsFieldCannotTakeRefusesTheFileNamingTheCollection) {
  using F = FilterFieldID;
  using O = FilterOperator;
  // The kind has to match exactly, even where a conversion would be easy: year refuses the text
  // "1990" and a range of plain numbers, but takes the integer range 1990 to 2000. The operator
  // counts as well: withinLast on a date field wants a number of days, not a date.
  const struct {
    const char* name;
    FilterFieldID field;
    FilterOperator op;
    FilterValue value;
    bool fits;
  } cases[] = {
      {"Year as text", F::year, O::greaterThan, FilterValue::string("1990"), false},
      {"Year", F::year, O::greaterThan, FilterValue::integer(1990), true},
      {"Years as numbers", F::year, O::inRange, *FilterValue::numberRange(1990, 2000), false},
      {"Years", F::year, O::inRange, FilterValue::integerRange(1990, 2000), true},
      {"Favourite as text", F::isFavorite, O::equals, FilterValue::string("true"), false},
      {"Added on a day", F::dateAdded, O::withinLast, *FilterValue::date(QDateTime::fromSecsSinceEpoch(0)), false},
      {"Added lately", F::dateAdded, O::withinLast, FilterValue::daysAgo(30), true},
      {"Theme as number", F::theme, O::equals, FilterValue::integer(5), false},
      {"Paid", F::pricePaid, O::greaterThan, *FilterValue::number(9.5), true},
      {"Part as text", F::containsPart, O::equals, FilterValue::string("3001"), false},
      {"No set number", F::setNumber, O::isNil, FilterValue::none(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Encode writes the unsuitable value without complaint, as the check belongs to decode. The
    // valid collection in front makes sure that the error names the one at fault and not simply
    // the first.
    const QByteArray file =
        Codec::encode({transfer("Fine", "myCollection", {FilterCondition::year(O::lessThan, 2000)}),
                       transfer(c.name, "myCollection", {FilterCondition::make(c.field, c.op, c.value)})},
                      false);
    const auto error = decodeError(file);
    if (c.fits) {
      EXPECT_EQ(error, std::nullopt);
      continue;
    }
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->kind(), Codec::CodecError::Kind::ruleDoesNotFit);
    EXPECT_EQ(error->collection(), c.name);
    EXPECT_TRUE(error->errorDescription().contains(c.name)) << error->errorDescription().toStdString();
  }
}

// A value of a megabyte made every count of the collection fail with SQLite's "LIKE or GLOB
// pattern too complex": a file whose rule holds a text past the limit is refused in our words,
// naming the collection, the field and the limit.
TEST(SmartCollectionCodec, ARuleValuePastTheLengthLimitRefusesTheFile) {
  using F = FilterFieldID;
  using O = FilterOperator;
  // Taken from FilterValue, so the cases follow if the limit changes.
  const qsizetype limit = FilterValue::kMaxTextLength;
  // Puts the long text inside an inventory filter, to show that the limit also reaches texts
  // nested in a value.
  const auto search = [](qsizetype length) {
    FilterValue::InventoryFilter filter;
    filter.identifier = QString(length, u'b');
    filter.minQuantity = 1;
    return FilterValue::inventoryFilter(filter);
  };
  // The limit is inclusive: a text of exactly that length is taken, one character more is refused.
  // 1 << 20 is 1048576 characters.
  const struct {
    const char* name;
    FilterFieldID field;
    FilterOperator op;
    FilterValue value;
    bool taken;
  } cases[] = {
      {"Name at the limit", F::name, O::contains, FilterValue::string(QString(limit, u'a')), true},
      {"Name past the limit", F::name, O::contains, FilterValue::string(QString(limit + 1, u'a')), false},
      {"Name of a megabyte", F::name, O::contains, FilterValue::string(QString(1 << 20, u'a')), false},
      {"Theme past the limit", F::theme, O::equals, FilterValue::string(QString(limit + 1, u't')), false},
      {"Part search at the limit", F::containsPartName, O::equals, search(limit), true},
      {"Part search past the limit", F::containsPartName, O::equals, search(limit + 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file =
        Codec::encode({transfer(c.name, "myCollection", {FilterCondition::make(c.field, c.op, c.value)})}, false);
    const auto error = decodeError(file);
    if (c.taken) {
      EXPECT_EQ(error, std::nullopt);
      continue;
    }
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->kind(), Codec::CodecError::Kind::valueTooLong);
    EXPECT_EQ(error->collection(), c.name);
    const QString said = error->errorDescription();
    // The limit is formatted with the default locale, because the message may group its digits, as
    // in 1,000 for 1000.
    EXPECT_TRUE(said.contains(c.name) && said.contains(QLocale().toString(qint64(limit)))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("LIKE"))) << said.toStdString();
  }
}

TEST(SmartCollectionImport, SkipsDuplicatesOfStoredCollectionsAndNumbersTheRest) {
  const auto town = FilterCondition::theme(FilterOperator::equals, "Town");
  const auto year = FilterCondition::year(FilterOperator::greaterOrEqual, 2015);
  // A missing domain counts as myCollection and missing rules as an empty list. The second entry
  // thus has the key of a myCollection with just the year rule, and the last two both stand for
  // myCollection|[].
  const QList<Codec::StoredCollection> stored{
      {QString("allSets"), QString::fromUtf8(FilterCondition::encodeList({town, year}))},
      {std::nullopt, QString::fromUtf8(FilterCondition::encodeList({year}))},
      {QString("myCollection"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  // Names play no part in the comparison. "Domainless stored one" has the rules of the second
  // stored entry but sits in allSets, so it is kept, while the same rule in myCollection is
  // dropped.
  const QList<Transfer> decoded{
      transfer("Renamed copy", "allSets",
               {FilterCondition::theme(FilterOperator::equals, "Town"),
                FilterCondition::year(FilterOperator::greaterOrEqual, 2015)}),
      transfer("Reordered", "allSets", {year, town}),
      transfer("Other domain", "myCollection", {town, year}),
      transfer("Domainless stored one", "allSets", {year}),
      transfer("No rules", "myCollection", {}),
      transfer("No rules again", "myCollection", {}),
      // A stored collection without a domain is exported as "myCollection", so it is one.
      transfer("Domainless as exported", "myCollection", {year}),
  };
  auto plan = Codec::planImport(decoded, stored);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->duplicateCount, 4);  // the renamed copy, both rule-less ones, the domainless one
  EXPECT_EQ(plan->storedCount, 4);
  QStringList names;
  for (const auto& t : plan->collections) names.append(t.name);
  EXPECT_EQ(names, QStringList({"Reordered", "Other domain", "Domainless stored one"}));
  // Numbering starts at the stored count of 4, and skipped duplicates leave no gaps.
  EXPECT_EQ(plan->sortOrders, QList<qint16>({4, 5, 6}));
}

// Duplicates are looked for among stored collections alone, so both copies arrive, numbered from 0
// as nothing is stored.
TEST(SmartCollectionImport, CollectionsOfOneFileAreNotComparedWithEachOther) {
  const auto rule = FilterCondition::isFavorite(true);
  auto plan = Codec::planImport({transfer("A", "myCollection", {rule}), transfer("A", "myCollection", {rule})}, {});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->collections.size(), 2);
  EXPECT_EQ(plan->sortOrders, QList<qint16>({0, 1}));
}

// The stored text is valid JSON, but its object has no field, operator or value, so no rule can be
// made from it.
TEST(SmartCollectionImport, UnreadableStoredRulesDuplicateNothing) {
  // A stored collection whose rules cannot be read must not swallow an import as "no rules".
  auto plan = Codec::planImport({transfer("No rules", "myCollection", {})},
                                {{QString("myCollection"), QString("[{\"broken\":true}]")}});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->collections.size(), 1);
  EXPECT_EQ(plan->duplicateCount, 0);
}

TEST(SmartCollectionImport, RefusesToPassTheSixteenBitSortOrder) {
  // With 32765 stored, two more bring the total to the limit of 32767 and take the orders 32765
  // and 32766. A third would make 32768, and the whole import is refused instead of being cut
  // short.
  const QList<Codec::StoredCollection> stored(32765, Codec::StoredCollection{std::nullopt, std::nullopt});
  const QList<Transfer> two{transfer("a", "allSets", {}), transfer("b", "allParts", {})};
  auto fits = Codec::planImport(two, stored);
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->sortOrders, QList<qint16>({32765, 32766}));

  Codec::CodecError error = Codec::CodecError::invalidFormat();
  const QList<Transfer> three = two + QList<Transfer>{transfer("c", "allMinifigures", {})};
  EXPECT_FALSE(Codec::planImport(three, stored, &error));
  EXPECT_EQ(error, Codec::CodecError::tooManyCollections(32767));
  // Whether the digits are grouped depends on the locale, so both forms are accepted.
  EXPECT_TRUE(error.errorDescription().contains("32767") || error.errorDescription().contains("32,767"));
}

}  // namespace
}  // namespace pellworth
