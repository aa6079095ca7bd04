#include "CatalogTestSupport.h"

using namespace pellworth;
using namespace pellworth::test;

namespace {

class RebrickableCatalogMinifigs : public CatalogTest {};

TEST(RebrickableCatalogMinifigSearch, ByNameWithAndWithoutFullText) {
  struct Case {
    const char* query;
    int limit;
    QStringList fullText;
    QStringList like;
  };
  const Case cases[] = {
      {" ",
       500,
       {"fig-000002", "fig-000003", "fig-001234", "fig-000001"},
       {"fig-000002", "fig-000003", "fig-001234", "fig-000001"}},
      {"", 2, {"fig-000002", "fig-000003"}, {"fig-000002", "fig-000003"}},
      {"fig-001234", 100, {"fig-001234"}, {"fig-001234"}},
      {"batman 2019", 100, {"fig-000003"}, {"fig-000003"}},
      {"bat", 100, {"fig-000002", "fig-000003"}, {"fig-000002", "fig-000003"}},
      // Nothing left for full text: the LIKE form runs with the text as typed.
      {"***", 100, {}, {}},
  };
  CatalogFixture withFTS({.fullText = true, .queryTables = false});
  CatalogFixture withoutFTS({.fullText = false, .queryTables = false});
  const auto fts = withFTS.open();
  const auto like = withoutFTS.open();
  for (const Case& c : cases) {
    EXPECT_EQ(ids(fts->searchMinifigs(QString::fromUtf8(c.query), c.limit)), c.fullText) << c.query;
    EXPECT_EQ(ids(like->searchMinifigs(QString::fromUtf8(c.query), c.limit)), c.like) << c.query;
  }
}

// Traps of the figure search: a number that starts others, a name that holds the words further in
// or in another order, a longer name that starts with them, figures first seen in another year.
const QString kFigureTrapRows = QStringLiteral(R"sql(
INSERT INTO minifigs VALUES
  ('fig-004210', 'Alpha Pilot Suit', 3, NULL), ('fig-000421', 'Racer', 3, NULL),
  ('fig-004211', 'Luke Skywalker Pilot', 3, NULL), ('fig-004212', 'Pilot Luke Skywalker with Helmet', 3, NULL),
  ('fig-004213', 'Pilot Luke Skywalker', 3, NULL);
INSERT INTO sets VALUES ('7100-1', 'Hangar', 2003, 1, 10, NULL);
INSERT INTO inventories VALUES (50, 1, '7100-1');
INSERT INTO inventory_minifigs VALUES (50, 'fig-004213', 1), (50, 'fig-004210', 1);
)sql");

TEST(RebrickableCatalogMinifigSearch, TheFigureMeantComesFirstAndAYearFiltersBeforeTheLimit) {
  struct Case {
    const char* query;
    int limit;
    std::optional<int> year;
    QStringList expected;
  };
  const Case cases[] = {
      // The exact number first, then numbers that start with it.
      {"fig-000421", 100, std::nullopt, {"fig-000421"}},
      {"000421", 100, std::nullopt, {"fig-000421"}},
      // Names that start with the words first, shorter first; then the rest, shorter first.
      {"pilot luke", 100, std::nullopt, {"fig-004213", "fig-004212", "fig-004211"}},
      {"luke pilot", 100, std::nullopt, {"fig-004211", "fig-004213", "fig-004212"}},
      // A year keeps the figures first seen that year, and the limit counts only those.
      {"pilot", 1, 2003, {"fig-004213"}},
      {"", 1, 2015, {"fig-000002"}},
  };
  CatalogFixture withFTS({.fullText = true, .queryTables = false, .extraRows = kFigureTrapRows});
  CatalogFixture withoutFTS({.fullText = false, .queryTables = false, .extraRows = kFigureTrapRows});
  for (const Case& c : cases) {
    EXPECT_EQ(ids(withFTS.open()->searchMinifigs(QString::fromUtf8(c.query), c.limit, c.year)), c.expected) << c.query;
    EXPECT_EQ(ids(withoutFTS.open()->searchMinifigs(QString::fromUtf8(c.query), c.limit, c.year)), c.expected)
        << c.query;
  }
}

TEST_F(RebrickableCatalogMinifigs, OneMinifigAndTheMinifigsOfASet) {
  const auto officer = catalog().minifig(QStringLiteral("fig-000001"));
  ASSERT_TRUE(officer);
  EXPECT_EQ(*officer, (RebrickableCatalog::CatalogMinifigResult{
                          "fig-000001", "Police Officer", 4, QStringLiteral("http://127.0.0.1:9/img/fig-000001.jpg")}));
  EXPECT_FALSE(catalog().minifig(QStringLiteral("fig-9")));

  // Newest inventory version only: two officers in version 2.
  const auto lines = catalog().inventoryMinifigs(QStringLiteral("6000-1"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].figNum, QStringLiteral("fig-000001"));
  EXPECT_EQ(lines[0].quantity, 2);
  EXPECT_TRUE(catalog().inventoryMinifigs(QStringLiteral("6003-1")).isEmpty());
  EXPECT_TRUE(catalog().inventoryMinifigs(QStringLiteral("missing-1")).isEmpty());

  // fig-000099 has no minifigure row: left out of the details.
  EXPECT_TRUE(catalog().setMinifigDetails(QStringLiteral("6002-1")).isEmpty());
  const auto details = catalog().setMinifigDetails(QStringLiteral("6001-1"));
  ASSERT_EQ(details.size(), 1);
  EXPECT_EQ(details[0].name, QStringLiteral("Batman"));
  EXPECT_EQ(details[0].quantity, 1);
}

TEST_F(RebrickableCatalogMinifigs, SetsAndYearsOfAMinifig) {
  QStringList holders = setNumbers(catalog().setsContainingMinifig(QStringLiteral("fig-000001")));
  holders.sort();
  // Every version counts, once per distinct quantity.
  EXPECT_EQ(holders, (QStringList{"6000-1x1", "6000-1x2", "6005-1x1"}));

  EXPECT_EQ(catalog().minifigFirstYear(QStringLiteral("fig-000001")), 2015);
  EXPECT_EQ(catalog().minifigYearRange(QStringLiteral("fig-000001")), (RebrickableCatalog::YearRange{2015, 2020}));
  EXPECT_EQ(catalog().minifigFirstYear(QStringLiteral("fig-000003")), std::nullopt);
  EXPECT_EQ(catalog().minifigYearRange(QStringLiteral("fig-000003")), std::nullopt);
}

TEST_F(RebrickableCatalogMinifigs, MinifigsOfAThemeIncludeItsDescendants) {
  EXPECT_EQ(ids(catalog().minifigsInTheme(1, 1000)), (QStringList{"fig-000002", "fig-000001"}));
  EXPECT_EQ(ids(catalog().minifigsInTheme(3, 1000)), QStringList{"fig-000002"});
  EXPECT_EQ(ids(catalog().minifigsInTheme(1, 1)), QStringList{"fig-000002"});
  EXPECT_TRUE(catalog().minifigsInTheme(7, 1000).isEmpty());
}

class RebrickableCatalogContainment : public CatalogTest {};

TEST_F(RebrickableCatalogContainment, SetsHoldingAPartDirectlyOrThroughAMinifig) {
  // 973pr1 is only inside minifigures: the sets holding those minifigures.
  EXPECT_EQ(catalog().countSetsContainingPart(QStringLiteral("973pr1"), std::nullopt), 4);
  EXPECT_EQ(ids(catalog().setsContainingPart(QStringLiteral("973pr1"), std::nullopt, 0)),
            (QStringList{"6005-1", "6001-1", "6000-1", "6002-1"}));
  EXPECT_EQ(ids(catalog().setsContainingPart(QStringLiteral("973pr1"), 1, 2)), (QStringList{"6005-1", "6000-1"}));
  EXPECT_EQ(catalog().countSetsContainingPart(QStringLiteral("973pr1"), 14), 0);
  EXPECT_TRUE(catalog().setsContainingPart(QStringLiteral("973pr1"), 14, 0).isEmpty());

  // 3024 in red is both in a set and in a minifigure of another set; each set once.
  EXPECT_EQ(ids(catalog().setsContainingPart(QStringLiteral("3024"), 4, 0)), (QStringList{"6005-1", "6000-1"}));
}

TEST_F(RebrickableCatalogContainment, MinifigsHoldingAPart) {
  // fig-000099 has an inventory but no minifigure row: counted, not listed.
  EXPECT_EQ(catalog().countMinifigsContainingPart(QStringLiteral("973pr1"), std::nullopt), 3);
  EXPECT_EQ(catalog().countMinifigsContainingPart(QStringLiteral("973pr1"), 1), 2);
  EXPECT_EQ(ids(catalog().minifigsContainingPart(QStringLiteral("973pr1"), std::nullopt, 0)),
            (QStringList{"fig-000002", "fig-000001"}));
  EXPECT_EQ(ids(catalog().minifigsContainingPart(QStringLiteral("973pr1"), std::nullopt, 1)),
            QStringList{"fig-000002"});
  EXPECT_EQ(catalog().countMinifigsContainingPart(QStringLiteral("3001"), std::nullopt), 0);
}

TEST_F(RebrickableCatalogContainment, MinifigNumbersForARuleValue) {
  auto sorted = [](QStringList list) {
    list.sort();
    return list;
  };
  EXPECT_EQ(sorted(catalog().minifigNumbersContainingPart(QStringLiteral("973pr1"))),
            (QStringList{"fig-000001", "fig-000002", "fig-000099"}));
  EXPECT_EQ(sorted(catalog().minifigNumbersContainingPart(QStringLiteral("973pr1:1"))),
            (QStringList{"fig-000001", "fig-000099"}));
  // An element number stands for its part in its colour (7000001 is 973pr1 in blue).
  EXPECT_EQ(sorted(catalog().minifigNumbersContainingPart(QStringLiteral(" 7000001 "))),
            (QStringList{"fig-000001", "fig-000099"}));
  EXPECT_EQ(catalog().minifigNumbersContainingPart(QStringLiteral("3024:4")), QStringList{"fig-000001"});
}

}  // namespace
