/*
 * Runs rule-based queries over sets, minifigures and parts against small fixture catalogs, and
 * checks the rows listed and the totals counted. Small helpers turn a field, an operator and a
 * value into the conditions that each query takes next to a domain. The first tests share the
 * catalog of their test class. The later ones open their own, so that they can switch fast paths,
 * add rows, query from several threads or destroy the catalog. Where fast paths are switched, both
 * settings have to give the same answer.
 */
#include "CatalogTestSupport.h"

#include "SQLite/SQLiteConnection.h"
#include "SmartCollections/FilterDomains.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using Op = FilterOperator;

FilterCondition rule(FilterFieldID field, Op op, const FilterValue& value) {
  return FilterCondition::make(field, op, value);
}

// The rule holds only a yes or no. Which sets are owned is passed to each query separately, as a
// set of set numbers.
FilterCondition owned(bool value) {
  return rule(FilterFieldID::inMyCollection, Op::equals, FilterValue::boolean(value));
}

// An empty group list puts no colour condition into the filter. The groups are raw names such as
// "red", not colour ids.
FilterCondition containsPart(const char* identifier, QStringList groups = {}) {
  FilterValue::InventoryFilter filter;
  filter.identifier = QString::fromUtf8(identifier);
  filter.colorGroupRawValues = std::move(groups);
  return rule(FilterFieldID::containsPart, Op::equals, FilterValue::inventoryFilter(filter));
}

// One domain per kind of row. A test passes the matching one to each query, and the same rule
// field can mean different things in two domains, as containsPart does below.
class RebrickableCatalogSmartCollections : public CatalogTest {
 protected:
  AllSetsDomain sets_;
  AllMinifiguresDomain minifigs_;
  AllPartsDomain parts_;
};

// The limit of 3 cuts the list but not the count, which still covers all 12 sets.
TEST_F(RebrickableCatalogSmartCollections, SetsWithoutRulesComeNewestFirst) {
  EXPECT_EQ(ids(catalog().smartCollectionSets(sets_, {}, {}, {}, 3)), (QStringList{"6005-1", "6001-1", "6000-1"}));
  EXPECT_EQ(catalog().smartCollectionCount(sets_, {}, {}, {}), 12);
}

// An empty owned set is a real answer, not a missing filter: "owned" then gives no set and "not
// owned" gives all 12. The number "not-a-set" matches no catalog row, so three owned numbers list
// only two sets.
TEST_F(RebrickableCatalogSmartCollections, OwnedAndWishlistedSetsComeFromTemporaryTables) {
  const QSet<QString> mine{"6000-1", "6002-1", "not-a-set"};
  const QSet<QString> wished{"6002-1", "6005-1"};
  EXPECT_TRUE(catalog().smartCollectionSets(sets_, {owned(true)}, {}, {}, 100).isEmpty());
  EXPECT_EQ(catalog().smartCollectionCount(sets_, {owned(false)}, {}, {}), 12);
  EXPECT_EQ(ids(catalog().smartCollectionSets(sets_, {owned(true)}, mine, {}, 100)), (QStringList{"6000-1", "6002-1"}));
  // Rules on different fields must all hold. Of the wished 6002-1 and 6005-1, only 6002-1 is
  // owned, which leaves one set for each of the two queries below.
  const FilterCondition onWishlist = rule(FilterFieldID::onMyWishlist, Op::equals, FilterValue::boolean(true));
  EXPECT_EQ(ids(catalog().smartCollectionSets(sets_, {owned(true), onWishlist}, mine, wished, 100)),
            QStringList{"6002-1"});
  EXPECT_EQ(catalog().smartCollectionCount(sets_, {owned(false), onWishlist}, mine, wished), 1);
}

// The colour group narrows the part rule: 3001 is found in two sets in red and in none in purple,
// although the part itself exists.
TEST_F(RebrickableCatalogSmartCollections, ContainsRulesUseColourGroupsAndElementNumbers) {
  EXPECT_EQ(ids(catalog().smartCollectionSets(sets_, {containsPart("3001", {"red"})}, {}, {}, 100)),
            (QStringList{"6000-1", "6003-1"}));
  EXPECT_TRUE(catalog().smartCollectionSets(sets_, {containsPart("3001", {"purple"})}, {}, {}, 100).isEmpty());
  // On minifigures, containsPart is a text: a part reference or an element number.
  const auto figs = [&](const char* text) {
    return ids(catalog().smartCollectionMinifigs(
        minifigs_, {rule(FilterFieldID::containsPart, Op::equals, FilterValue::string(QString::fromUtf8(text)))}, 100));
  };
  // The bare part number finds both figures. The reference with ":1" and the element number each
  // narrow the result to fig-000001.
  EXPECT_EQ(figs("973pr1"), (QStringList{"fig-000002", "fig-000001"}));
  EXPECT_EQ(figs("973pr1:1"), QStringList{"fig-000001"});
  EXPECT_EQ(figs("7000001"), QStringList{"fig-000001"});
}

// List and count answer different questions here. The list merges equal rows and gives five, while
// the count takes each inventory line and gives eight, so neither can be worked out from the size
// of the other.
TEST_F(RebrickableCatalogSmartCollections, PartsListDistinctRowsAndTheCountEveryLine) {
  const QList<FilterCondition> red{rule(FilterFieldID::color, Op::equals, FilterValue::string("red"))};
  // 3001 in red: one row per image; lines of the orphan inventory are left out.
  EXPECT_EQ(ids(catalog().smartCollectionParts(parts_, red, 100)),
            (QStringList{"3003-4", "3001-4", "3001-4", "3024-4", "3039-4"}));
  EXPECT_EQ(catalog().smartCollectionCount(parts_, red, {}, {}), 8);
  EXPECT_EQ(catalog().smartCollectionCount(parts_, {}, {}, {}), 25);
}

// SQLite refuses an expression more than 1,000 levels deep: a thousand rules on one field must
// still give what their one matching rule gives.
TEST_F(RebrickableCatalogSmartCollections, AThousandRulesCountAndListWhatTheirMatchingRuleDoes) {
  // Takes the year of the newest set, so the matching rule is known to fit at least one row
  // without a year written into the test.
  const int year = catalog().smartCollectionSets(sets_, {}, {}, {}, 1).value(0).year;
  // Builds 999 rules that match nothing and puts the matching one at index 500, which makes 1,000
  // with the match away from both ends. Rules on one field are alternatives, so the misses must
  // not change the result.
  const auto thousand = [](FilterFieldID field, const FilterValue& match, auto miss) {
    QList<FilterCondition> rules;
    for (int i = 0; i < 999; ++i) rules.append(rule(field, Op::equals, miss(i)));
    rules.insert(500, rule(field, Op::equals, match));
    return rules;
  };
  const auto noText = [](int i) { return FilterValue::string(QStringLiteral("none %1").arg(i)); };

  const FilterValue setYear = FilterValue::integer(year);
  // The misses ask for the years 3000 to 3998, which must stay clear of the years in the fixture.
  const auto setRules = thousand(FilterFieldID::year, setYear, [](int i) { return FilterValue::integer(3000 + i); });
  const QList<FilterCondition> oneSetRule{rule(FilterFieldID::year, Op::equals, setYear)};
  // Without this check the comparisons below would also pass if both sides found nothing.
  ASSERT_GT(catalog().smartCollectionCount(sets_, oneSetRule, {}, {}), 0);
  EXPECT_EQ(catalog().smartCollectionCount(sets_, setRules, {}, {}),
            catalog().smartCollectionCount(sets_, oneSetRule, {}, {}));
  EXPECT_EQ(ids(catalog().smartCollectionSets(sets_, setRules, {}, {}, 100)),
            ids(catalog().smartCollectionSets(sets_, oneSetRule, {}, {}, 100)));

  const FilterValue figure = FilterValue::string(QStringLiteral("fig-000001"));
  const auto figureRules = thousand(FilterFieldID::figNum, figure, noText);
  EXPECT_EQ(ids(catalog().smartCollectionMinifigs(minifigs_, figureRules, 100)), QStringList{"fig-000001"});

  const auto redRules = thousand(FilterFieldID::color, FilterValue::string("red"), noText);
  // The switch changes the state of a catalog, so it is flipped on one opened for this test and
  // not on the shared one.
  CatalogFixture fixture;
  const auto plainOrFast = fixture.open();
  for (bool fast : {true, false}) {
    plainOrFast->setFastPathsEnabled(fast);
    // Eight lines and five distinct rows are what the single red rule gives in the parts test
    // above.
    EXPECT_EQ(plainOrFast->smartCollectionCount(parts_, redRules, {}, {}), 8) << fast;
    EXPECT_EQ(plainOrFast->smartCollectionParts(parts_, redRules, 100).size(), 5) << fast;
  }
}

// A statement that cannot be prepared is an error, never "nothing matches": here a theme path
// nested deeper than SQLite takes.
TEST_F(RebrickableCatalogSmartCollections, AQueryThatCannotRunThrowsInsteadOfAnsweringEmpty) {
  // Gives one path of 1,500 names, "Town > Town > ...", in a single rule. The depth comes from the
  // path here, not from the number of rules as in the test above.
  const QString path = QStringList(1500, QStringLiteral("Town")).join(QStringLiteral(" > "));
  const QList<FilterCondition> rules{rule(FilterFieldID::theme, Op::equals, FilterValue::string(path))};
  EXPECT_THROW(catalog().smartCollectionCount(sets_, rules, {}, {}), SQLiteConnection::SQLiteError);
  EXPECT_THROW(catalog().smartCollectionSets(sets_, rules, {}, {}, 100), SQLiteConnection::SQLiteError);
  // Two failed statements came before this one, so it also shows that an error leaves nothing
  // behind that blocks a later query.
  EXPECT_EQ(catalog().smartCollectionCount(sets_, {}, {}, {}), 12) << "the connection serves the next query";
}

// Runs each rule list with fast paths on and then off, and compares names by position, ids as
// sorted lists, and counts.
TEST(RebrickableCatalogSmartCollectionParts, FastPathGivesThePlainStatementsRows) {
  CatalogFixture fixture;
  const auto catalog = fixture.open();
  AllPartsDomain parts;
  // The cases cover no rule, one text rule, two fields combined, two alternatives on one field,
  // and a part number in capitals that the minifigure test writes as 973pr1.
  const QList<QList<FilterCondition>> cases{
      {},
      {rule(FilterFieldID::name, Op::contains, FilterValue::string("brick"))},
      {rule(FilterFieldID::name, Op::contains, FilterValue::string("plate")),
       rule(FilterFieldID::color, Op::notEquals, FilterValue::string("black"))},
      {rule(FilterFieldID::category, Op::equals, FilterValue::string("")),
       rule(FilterFieldID::category, Op::equals, FilterValue::string("Bricks"))},
      {rule(FilterFieldID::partNum, Op::equals, FilterValue::string("973PR1"))},
  };
  for (const auto& conditions : cases) {
    catalog->setFastPathsEnabled(true);
    // The limit has to stay above the number of matching rows. A cut inside a group of equal names
    // could leave different rows in the two lists.
    const auto fast = catalog->smartCollectionParts(parts, conditions, 2000);
    const int fastCount = catalog->smartCollectionCount(parts, conditions, {}, {});
    catalog->setFastPathsEnabled(false);
    const auto plain = catalog->smartCollectionParts(parts, conditions, 2000);
    // Keeps a case from passing merely because both ways return nothing.
    EXPECT_FALSE(plain.isEmpty());
    QStringList fastIDs = ids(fast);
    QStringList plainIDs = ids(plain);
    // The plain order leaves ties of the part name open; compare each name's rows.
    EXPECT_EQ(fast.size(), plain.size());
    // The size check above does not stop the test, so the loop ends with the shorter list to stay
    // inside both.
    for (qsizetype i = 0; i < std::min(fast.size(), plain.size()); ++i) EXPECT_EQ(fast[i].name, plain[i].name);
    fastIDs.sort();
    plainIDs.sort();
    EXPECT_EQ(fastIDs, plainIDs);
    // Fast paths are still off at this point, so this compares the fast count with the plain one.
    EXPECT_EQ(fastCount, catalog->smartCollectionCount(parts, conditions, {}, {}));
  }
}

// Equals rules compare without regard to case however many stand on one field, on indexed
// columns too: SQLite 3.40 turned "castle" OR "town" on the indexed set name into one exact
// index lookup, which missed "Castle" and "TOWN". Each count is checked against one made here
// from every row's value.
TEST(RebrickableCatalogSmartCollectionText, EqualsRulesMatchEveryCaseForAnyNumberOfRules) {
  CatalogFixture fixture;
  // Adds "Castle" and "Town" in several spellings, so an exact lookup of one spelling would count
  // too few rows. The mixed-case number Ab12-1 does the same for set numbers.
  fixture.execute(QStringLiteral(
      "INSERT INTO sets VALUES ('7000-1', 'Castle', 1990, 4, 1, NULL), ('7001-1', 'CASTLE', 1991, 4, 1, NULL), "
      "('7002-1', 'castle', 1992, 4, 1, NULL), ('7003-1', 'Town', 1993, 1, 1, NULL), "
      "('7004-1', 'TOWN', 1994, 1, 1, NULL), ('Ab12-1', 'Lettered', 1995, 1, 1, NULL)"));
  const auto catalog = fixture.open();
  // Reads the same file through a connection of its own, so the expected counts do not depend on
  // the catalog's query code.
  SQLiteConnection reader(fixture.path(), SQLiteConnection::OpenMode::readOnly);
  const AllSetsDomain sets;
  const AllMinifiguresDomain minifigs;
  const AllPartsDomain parts;
  // The domain is held by reference, so the domain objects above must outlive the list of cases.
  struct Case {
    const FilterDomain& domain;
    FilterFieldID field;
    QString everyRow;  // the compared column of every row the domain counts
    QStringList values;
  };
  // The inner joins drop lines without a matching inventory, part or colour, so the expected
  // number covers the same lines as the parts count.
  const QString lines = QStringLiteral(
      " FROM inventory_parts ip JOIN inventories i ON ip.inventory_id = i.id JOIN parts p ON ip.part_num = "
      "p.part_num JOIN colors c ON ip.color_id = c.id");
  const QList<Case> cases{
      {sets, FilterFieldID::name, "SELECT name FROM sets", {"castle", "TOWN"}},
      {sets, FilterFieldID::name, "SELECT name FROM sets", {"police STATION", "King's castle"}},
      {sets, FilterFieldID::setNumber, "SELECT set_num FROM sets", {"AB12-1", "6000-1"}},
      {minifigs, FilterFieldID::name, "SELECT name FROM minifigs", {"batman", "POLICE OFFICER"}},
      {minifigs, FilterFieldID::figNum, "SELECT fig_num FROM minifigs", {"FIG-000001", "fig-000002"}},
      {parts, FilterFieldID::partNum, "SELECT p.part_num" + lines, {"973PR1", "3001"}},
      {parts, FilterFieldID::name, "SELECT p.name" + lines, {"brick 2 X 4", "PLATE 2 x 4"}},
      {parts, FilterFieldID::color, "SELECT c.name" + lines, {"RED", "black"}},
  };
  // Lower-cases the wanted values into a set and counts each row whose lower-cased value is in it.
  // A row counts once, however many rules fit it: "castle" takes in Castle, CASTLE and castle
  // alike.
  const auto expected = [&](const Case& c, const QStringList& values) {
    QSet<QString> wanted;
    for (const QString& value : values) wanted.insert(value.toLower());
    const QList<QString> all = reader.query(c.everyRow, {}, [](SQLiteStatement& row) { return row.string(0); });
    return int(std::count_if(all.begin(), all.end(), [&](const QString& v) { return wanted.contains(v.toLower()); }));
  };
  const auto rules = [](FilterFieldID field, const QStringList& values) {
    QList<FilterCondition> list;
    for (const QString& value : values) list.append(rule(field, Op::equals, FilterValue::string(value)));
    return list;
  };
  for (const Case& c : cases) {
    QStringList thousands = c.values;
    // Inserting in the middle keeps the two real values first and last, with 2,998 misses between
    // them: 3,000 rules in all.
    for (int i = 0; i < 2998; ++i) thousands.insert(thousands.size() / 2, QStringLiteral("None %1").arg(i));
    // Tries one rule, two rules and three thousand, since the number of alternatives can change
    // how SQLite looks the rows up.
    for (const QStringList& values : {c.values.mid(0, 1), c.values, thousands}) {
      SCOPED_TRACE((c.domain.id() + " " + c.values.join(" | ") + " " + QString::number(values.size())).toStdString());
      const int want = expected(c, values);
      ASSERT_GT(want, 0);
      for (bool fast : {true, false}) {
        catalog->setFastPathsEnabled(fast);
        EXPECT_EQ(catalog->smartCollectionCount(c.domain, rules(c.field, values), {}, {}), want) << fast;
      }
    }
  }
}

// Two queries at once with different owned sets: each sees its own numbers.
TEST(RebrickableCatalogSmartCollectionSets, ConcurrentQueriesNeverShareTemporaryTables) {
  // Eight threads share one catalog and make 60 rounds of a list and a count each. Even threads
  // own only 6000-1 and odd ones only 6002-1, so an owned set leaking from another query shows up
  // as a wrong number or a wrong count.
  CatalogFixture fixture;
  const auto catalog = fixture.open();
  AllSetsDomain sets;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop goes on changing it. The other
    // captures are references, valid until the joins below.
    threads.emplace_back([&, t] {
      const QString mine = t % 2 == 0 ? QStringLiteral("6000-1") : QStringLiteral("6002-1");
      for (int i = 0; i < 60; ++i) {
        const auto found = catalog->smartCollectionSets(sets, {owned(true)}, {mine}, {}, 100);
        // The size is tested first, so the first element is read only when there is exactly one.
        if (found.size() != 1 || found[0].setNum != mine) ++wrong;
        if (catalog->smartCollectionCount(sets, {owned(true)}, {mine}, {}) != 1) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(RebrickableCatalogLookups, SetNumbersContainingPartOrMinifig) {
  CatalogFixture fixture;
  const auto catalog = fixture.open();
  // The unknown group "nonsense" neither empties the result nor raises an error; the red group
  // beside it still decides.
  EXPECT_EQ(catalog->setNumbersContainingPart(FilterFieldID::containsPart, "3001", {"red", "nonsense"}),
            (QStringList{"6000-1", "6003-1"}));
  EXPECT_EQ(catalog->setNumbersContainingPart(FilterFieldID::containsPartName, "horse", {}), QStringList{"6002-1"});
  EXPECT_EQ(catalog->setNumbersContainingPart(FilterFieldID::containsMinifig, "fig-000002", {}), QStringList{"6001-1"});
  EXPECT_EQ(catalog->setNumbersContainingPart(FilterFieldID::containsMinifigName, "police", {"red"}),
            (QStringList{"6005-1", "6000-1"}));
  // A field that is not one of the contains fields gives an empty list, even with a part number
  // that exists.
  EXPECT_TRUE(catalog->setNumbersContainingPart(FilterFieldID::year, "3001", {}).isEmpty());
}

// The resolvers are kept in variables that outlive the catalog. They must not keep it alive, and
// after it is gone they have to answer "nothing found" instead of reaching into it.
TEST(RebrickableCatalogLookups, ResolversLetGoOfTheCatalog) {
  CatalogFixture fixture;
  auto catalog = fixture.open();
  const FilterQueryEngine::PartRefResolver elements = catalog->elementResolver();
  const FilterQueryEngine::ColorGroupResolver colours = catalog->colorGroupResolver();
  ASSERT_TRUE(elements(QStringLiteral("300121")));
  EXPECT_EQ(colours(QStringLiteral("red")), QList<qint64>{4});
  // Group names are matched exactly, unlike the text rules above: "red" gives colour 4 and "Red"
  // gives nothing.
  EXPECT_TRUE(colours(QStringLiteral("Red")).isEmpty());
  catalog.reset();
  EXPECT_FALSE(elements(QStringLiteral("300121")));
  EXPECT_TRUE(colours(QStringLiteral("red")).isEmpty());
}

}  // namespace
