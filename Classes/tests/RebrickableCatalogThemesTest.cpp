/*
 * Checks how a catalog reads its themes, as single records, id lists, a tree and a flat list with
 * paths and statistics, and how it finds sets by theme, contained sets and element numbers. The
 * theme data includes an orphan and a cycle of parents, so each walk up or down has to end without
 * a proper root. Results are mostly turned into short strings and compared as whole lists, which
 * checks order and content together. Where a result can come from fast paths or from a full-text
 * index, it is checked with and without them.
 */
#include "CatalogTestSupport.h"

using namespace pellworth;
using namespace pellworth::test;

namespace {

// Writes a tree as one line by calling itself for the children: Town with Police, which holds
// Harbor, becomes "Town[Police[Harbor]]". Siblings keep their order, so a comparison checks the
// order too.
QString describe(const QList<RebrickableCatalog::ThemeNode>& nodes) {
  QStringList parts;
  for (const auto& node : nodes) {
    parts << node.name +
                 (node.children.isEmpty() ? QString() : QLatin1Char('[') + describe(node.children) + QLatin1Char(']'));
  }
  return parts.join(QStringLiteral(", "));
}

class RebrickableCatalogThemes : public CatalogTest {};

TEST_F(RebrickableCatalogThemes, OneTheme) {
  const auto police = catalog().theme(2);
  ASSERT_TRUE(police);
  EXPECT_EQ(police->name, QStringLiteral("Police"));
  EXPECT_EQ(police->parentID, 1);
  // A root theme has no parent id at all, which is different from an id of 0.
  EXPECT_EQ(catalog().theme(1)->parentID, std::nullopt);
  EXPECT_FALSE(catalog().theme(42));
}

// The starting theme comes first, and an unknown id such as 42 still gives itself. Themes 10 and
// 11 are each other's parents, so the walk has to skip ids it has already seen or it would never
// end.
TEST_F(RebrickableCatalogThemes, DescendantsBreadthFirstAndSafeFromCycles) {
  EXPECT_EQ(catalog().themeAndDescendantIDs(1), (QList<int>{1, 2, 3}));
  EXPECT_EQ(catalog().themeAndDescendantIDs(3), QList<int>{3});
  EXPECT_EQ(catalog().themeAndDescendantIDs(42), QList<int>{42});
  EXPECT_EQ(catalog().themeAndDescendantIDs(10), (QList<int>{10, 11}));
}

// Empty Parent stays because its child Rockets has sets. Capitals sort before small letters here,
// which puts "castle" after "Town".
TEST_F(RebrickableCatalogThemes, TreeKeepsThemesThatLeadToSets) {
  // Space has no sets; the orphan and the cycle hang from no root.
  EXPECT_EQ(describe(catalog().themeTree()),
            QStringLiteral("Castle, Empty Parent[Rockets], Town[Police[Harbor]], castle"));
}

TEST(RebrickableCatalogFlatThemes, FlatTableHasPathsAndOwnStatistics) {
  CatalogFixture fixture;
  const auto catalog = fixture.open();
  // The rows must be the same with and without fast paths, order included. Unlike the tree, this
  // list has Castle and castle side by side. Counts are a theme's own: Town has 5, although Police
  // and Harbor below it add one set each.
  for (const bool fast : {true, false}) {
    catalog->setFastPathsEnabled(fast);
    QStringList rows;
    for (const auto& theme : catalog->flatThemes()) {
      rows << QStringLiteral("%1|%2|%3|%4-%5")
                  .arg(theme.id)
                  .arg(theme.path)
                  .arg(theme.setCount)
                  .arg(theme.minYear)
                  .arg(theme.maxYear);
    }
    EXPECT_EQ(rows, (QStringList{"4|Castle|1|1990-1990", "5|castle|1|2010-2010", "9|Empty Parent > Rockets|1|2020-2020",
                                 "10|Loop B > Loop A|1|2001-2001", "6|Orphan|1|2005-2005", "1|Town|5|1999-2012",
                                 "2|Town > Police|1|2015-2015", "3|Town > Police > Harbor|1|2015-2015"}))
        << "fast " << fast;
  }
}

// Years outside 1900–2100 are typing mistakes: each theme's first and last year leave them out,
// also where a catalog built earlier stored them in its statistics.
TEST(RebrickableCatalogFlatThemes, ImplausibleYearsStayOutOfTheStatistics) {
  CatalogFixture fixture;
  // The stored statistics are rebuilt with plain MIN and MAX, so theme 7 holds -5 and 2147483647
  // as its years. Reading them back unchecked would give those numbers.
  fixture.execute(QStringLiteral(
      "INSERT INTO sets VALUES ('8000-1', 'Minus', -5, 7, 1, NULL), ('8001-1', 'Max', 2147483647, 7, 1, NULL), "
      "('8002-1', 'Early', 1900, 7, 1, NULL), ('8003-1', 'Late', 2100, 7, 1, NULL), "
      "('8004-1', 'Before', 1899, 7, 1, NULL), ('8005-1', 'After', 2101, 7, 1, NULL);"
      "DELETE FROM catalog_theme_stats;"
      "INSERT INTO catalog_theme_stats SELECT theme_id, COUNT(*), MIN(year), MAX(year) FROM sets GROUP BY theme_id"));
  const auto catalog = fixture.open();
  for (const bool fast : {true, false}) {
    catalog->setFastPathsEnabled(fast);
    QStringList rows;
    for (const auto& theme : catalog->flatThemes()) {
      if (theme.id == 1 || theme.id == 7)
        rows << QStringLiteral("%1|%2|%3-%4").arg(theme.path).arg(theme.setCount).arg(theme.minYear).arg(theme.maxYear);
    }
    // Both limits belong to the valid range: 1900 and 2100 stay, 1899 and 2101 go. The count is
    // still 6, because a set with an implausible year remains a set of its theme.
    EXPECT_EQ(rows, (QStringList{"Space|6|1900-2100", "Town|5|1999-2012"})) << "fast " << fast;
  }
}

// Each theme with sets of its own gives its name and full path. Empty Parent has none, so it
// appears only inside the path of Rockets.
TEST_F(RebrickableCatalogThemes, PathsWithSetsInCodePointOrder) {
  QStringList paths;
  for (const auto& [name, path] : catalog().themePathsWithSets()) paths << name + QLatin1Char('=') + path;
  EXPECT_EQ(paths,
            (QStringList{"Castle=Castle", "Rockets=Empty Parent > Rockets", "Loop A=Loop B > Loop A", "Orphan=Orphan",
                         "Town=Town", "Police=Town > Police", "Harbor=Town > Police > Harbor", "castle=castle"}));
}

TEST(RebrickableCatalogSetsInTheme, SearchesTheThemeAndItsDescendants) {
  // Each case holds one expected list for the full-text index and one for the search without it.
  // They differ only for "2015", where the search without the index also finds set number 2015-1.
  // A blank search counts as no search, and the limit then cuts the list to two.
  struct Case {
    int theme;
    const char* search;
    int limit;
    QStringList fullText;
    QStringList like;
  };
  const QStringList town{"6001-1", "6000-1", "6007-1", "6006-1", "10179-1", "2015-1", "0000-1"};
  const Case cases[] = {
      {1, "", 1000, town, town},
      {1, " ", 2, town.mid(0, 2), town.mid(0, 2)},
      {1, "2015", 1000, {"6001-1", "6000-1"}, {"6001-1", "6000-1", "2015-1"}},
      {1, "police", 1000, {"6000-1"}, {"6000-1"}},
      {4, "castle", 1000, {"6002-1"}, {"6002-1"}},
      {2, "harbor 2015", 1000, {"6001-1"}, {"6001-1"}},
      {42, "", 1000, {}, {}},
  };
  // Query tables are off in both catalogs, so the full-text index is the only difference between
  // them.
  CatalogFixture withFTS({.fullText = true, .queryTables = false});
  CatalogFixture withoutFTS({.fullText = false, .queryTables = false});
  const auto fts = withFTS.open();
  const auto like = withoutFTS.open();
  for (const Case& c : cases) {
    EXPECT_EQ(ids(fts->setsInTheme(c.theme, QString::fromUtf8(c.search), c.limit)), c.fullText) << c.search;
    EXPECT_EQ(ids(like->setsInTheme(c.theme, QString::fromUtf8(c.search), c.limit)), c.like) << c.search;
  }
}

class RebrickableCatalogSubSets : public CatalogTest {};

TEST_F(RebrickableCatalogSubSets, ContainedAndContainingSets) {
  // Newest inventory of 6000-1 holds 6007-1 twice; the older one also held 6006-1.
  EXPECT_EQ(setNumbers(catalog().subSets(QStringLiteral("6000-1"))), QStringList{"6007-1x2"});
  EXPECT_EQ(setNumbers(catalog().subSets(QStringLiteral("6002-1"))), QStringList{"6003-1x1"});
  EXPECT_TRUE(catalog().subSets(QStringLiteral("6003-1")).isEmpty());

  // Set 6000-1 appears twice, once for each of its inventories: parents are looked up in old
  // inventories too, while contained sets come from the newest alone. Sorting keeps the test
  // independent of the order of the rows.
  QStringList parents = setNumbers(catalog().parentSets(QStringLiteral("6007-1")));
  parents.sort();
  EXPECT_EQ(parents, (QStringList{"6000-1x1", "6000-1x2"}));
  EXPECT_EQ(setNumbers(catalog().parentSets(QStringLiteral("6006-1"))), QStringList{"6000-1x1"});
}

// Spaces around the number are ignored. Five digits, nine digits or a letter are refused, and
// 999999 has a valid form but belongs to no element.
TEST_F(RebrickableCatalogSubSets, ElementResolutionNeedsSixToEightDigits) {
  const auto element = catalog().resolveElementID(QStringLiteral(" 300121 "));
  ASSERT_TRUE(element);
  EXPECT_EQ(element->partNum, QStringLiteral("3001"));
  EXPECT_EQ(element->colorID, 4);
  EXPECT_FALSE(catalog().resolveElementID(QStringLiteral("30012")));
  EXPECT_FALSE(catalog().resolveElementID(QStringLiteral("300121000")));
  EXPECT_FALSE(catalog().resolveElementID(QStringLiteral("30012a")));
  EXPECT_FALSE(catalog().resolveElementID(QStringLiteral("999999")));
}

}  // namespace
