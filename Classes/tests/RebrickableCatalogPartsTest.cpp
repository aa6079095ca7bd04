/*
 * Looks up parts, colours, categories and inventory lines in a catalog built from a fixture
 * database and compares the answers with fixed rows or with a second way of reading them. Tests on
 * the shared fixture class read through its catalog(), while the two that vary full text or fast
 * paths open catalogs of their own. Results go through ids() or a text form of each row, so one
 * comparison covers both content and order. Where the order of tied rows is open, they are sorted
 * first.
 */
#include "CatalogTestSupport.h"

using namespace pellworth;
using namespace pellworth::test;

namespace {

// The stored pictures' base, taken when a test asks: the program sets it first.
QString images() { return RebrickableCatalog::partImagesBase(); }

class RebrickableCatalogParts : public CatalogTest {};

TEST_F(RebrickableCatalogParts, ElementNumberGivesThePartInItsColour) {
  const auto rows = catalog().browseParts(QStringLiteral(" 300121 "), std::nullopt, {}, 1000);
  // Stops the test here if the row is missing, since rows[0] on an empty list is invalid.
  ASSERT_EQ(rows.size(), 1);
  // The whole row is compared, and the picture must come as the base followed by its relative
  // path.
  EXPECT_EQ(rows[0], (RebrickableCatalog::CatalogBrowsePartResult{"3001", "Brick 2 x 4", 11, "Bricks", 4, "Red",
                                                                  "C91A09", false, images() + "ldraw/4/3001.png"}));
  EXPECT_EQ(rows[0].id(), QStringLiteral("3001-4"));

  // Filters still hold for an element number: its part is in category 11 and its colour is 4, so
  // colours 0 and 1 or category 14 leave nothing.
  EXPECT_TRUE(catalog().browseParts(QStringLiteral("300121"), std::nullopt, {0, 1}, 1000).isEmpty());
  EXPECT_TRUE(catalog().browseParts(QStringLiteral("300121"), 14, {}, 1000).isEmpty());
  EXPECT_EQ(catalog().browseParts(QStringLiteral("300121"), 11, {4}, 1000).size(), 1);
}

TEST_F(RebrickableCatalogParts, ElementInAColourNoInventoryUsesComesWithoutImage) {
  // 4211001 is 3003 in white, which no inventory holds.
  const auto rows = catalog().browseParts(QStringLiteral("4211001"), std::nullopt, {}, 1000);
  ASSERT_EQ(rows.size(), 1);
  // Colour name and hex are filled in without an inventory line; the absent picture is nullopt,
  // not an empty string.
  EXPECT_EQ(rows[0], (RebrickableCatalog::CatalogBrowsePartResult{"3003", "Brick 2 x 2", 11, "Bricks", 15, "White",
                                                                  "FFFFFF", false, std::nullopt}));
  // The part's category is missing: its name reads as empty.
  const auto mystery = catalog().partInColor(QStringLiteral("x100"), 4);
  ASSERT_TRUE(mystery);
  // Qt compares a null QString as equal to an empty one, so either passes.
  EXPECT_EQ(mystery->categoryName, QString());
  EXPECT_FALSE(catalog().partInColor(QStringLiteral("nope"), 4));
}

TEST(RebrickableCatalogBrowse, SearchesWithAndWithoutFullText) {
  struct Case {
    const char* query;
    std::optional<int> category;
    QList<int> colors;
    QStringList expected;
  };
  // Expected ids are part number and colour id, in order. Within a part, colours follow their
  // names, not their ids: 3024 gives 4 (Red), 36 (Trans-Red), 14 (Yellow). With colours {0, 15},
  // "plate" loses 3024 altogether and keeps 3020.
  const Case cases[] = {
      // No element 300122: a part-number prefix.
      {"300122", std::nullopt, {}, {}},
      // 3001 in red is stored with two images: one row for the part and colour.
      {"3001", std::nullopt, {}, {"3001-0", "3001-4", "3001-14"}},
      {"302", std::nullopt, {}, {"3024-4", "3024-36", "3024-14", "3020-0", "3020-15"}},
      {"brick 2x2", std::nullopt, {}, {"3003-71", "3003-4", "3003-14"}},
      {"brick 2", std::nullopt, {4}, {"3003-4", "3001-4"}},
      {"", 14, {14}, {"3024-14"}},
      {"plate", std::nullopt, {0, 15}, {"3020-0", "3020-15"}},
  };
  CatalogFixture withFTS({.fullText = true, .queryTables = false});
  CatalogFixture withoutFTS({.fullText = false, .queryTables = false});
  // The braced list lives as long as the loop, which keeps both catalogs open while the cases run.
  for (const auto& catalog : {withFTS.open(), withoutFTS.open()}) {
    for (const Case& c : cases) {
      EXPECT_EQ(ids(catalog->browseParts(QString::fromUtf8(c.query), c.category, c.colors, 1000)), c.expected)
          << c.query << " full text " << catalog->hasPartsFTS();
    }
  }
}

TEST_F(RebrickableCatalogParts, EmptySearchListsEveryUsedPartColourAndImage) {
  const auto rows = catalog().browseParts(QString(), std::nullopt, {}, 1000);
  // 3001 in red comes once per stored image; the orphan line (3001 in yellow)
  // counts; x100 has no category row and is left out; 9999 is in no inventory.
  EXPECT_EQ(ids(rows), (QStringList{"3003-71",  "3003-4",     "3003-14", "3001-0",   "3001-4",   "3001-4",  "3001-14",
                                    "horse1-0", "3024-4",     "3024-36", "3024-14",  "3020-0",   "3020-15", "3039-1",
                                    "3039-4",   "sticker1-0", "p50-15",  "973pr1-0", "973pr1-1", "973pr1-1"}));
  // The limit counts rows, not parts: the first two rows are both 3003.
  EXPECT_EQ(catalog().browseParts(QString(), std::nullopt, {}, 2).size(), 2);
}

TEST_F(RebrickableCatalogParts, SinglePartColourAndCategoryLookups) {
  const auto part = catalog().part(QStringLiteral("3039"));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->name, QStringLiteral("Slope 45 2 x 2"));
  EXPECT_EQ(part->partCatID, 3);
  // The lookup is exact: 30390 starts with 3039 but finds nothing.
  EXPECT_FALSE(catalog().part(QStringLiteral("30390")));
  // Many at once: the known ones, each once, however many numbers a statement takes.
  QStringList numbers = {"3039", "30390", "3024"};
  // Puts the second 3039 in place 2004, so a lookup that splits the list would meet the two copies
  // in different chunks and still has to return the part once.
  for (int i = 0; i < 2000; ++i) numbers.append(QStringLiteral("none-%1").arg(i));
  numbers.append("3039");
  QStringList found;
  for (const auto& p : catalog().partsByNumbers(numbers)) found << p.partNum + u'=' + p.name;
  found.sort();
  EXPECT_EQ(found, (QStringList{"3024=Plate 1 x 1", "3039=Slope 45 2 x 2"}));

  EXPECT_EQ(catalog().partCategoryName(58), QStringLiteral("Stickers"));
  // An unknown category gives nullopt here, unlike the empty name in a part's row.
  EXPECT_EQ(catalog().partCategoryName(999), std::nullopt);
  QStringList categories;
  for (const auto& c : catalog().partCategories()) categories << c.name;
  EXPECT_EQ(categories.first(), QStringLiteral("Animals"));
  EXPECT_EQ(categories.size(), 6);

  const auto trans = catalog().color(36);
  ASSERT_TRUE(trans);
  EXPECT_EQ(trans->name, QStringLiteral("Trans-Red"));
  EXPECT_TRUE(trans->isTransparent);
  EXPECT_FALSE(catalog().color(1000));
  EXPECT_EQ(catalog().allColors().size(), 7);
  EXPECT_EQ(catalog().allColors().first().name, QStringLiteral("Black"));

  QStringList colors;
  for (const auto& c : catalog().colorsForPart(QStringLiteral("3024"))) colors << c.name;
  EXPECT_EQ(colors, (QStringList{"Red", "Trans-Red", "Yellow"}));
}

TEST_F(RebrickableCatalogParts, InventoryPartsReadTheNewestVersionWithSpares) {
  const auto lines = catalog().inventoryParts(QStringLiteral("6000-1"));
  QStringList described;
  // Spares stay lines of their own: 3001 in colour 4 gives 12 regular pieces and 1 spare, not 13.
  // A missing picture is written as "-".
  for (const auto& line : lines) {
    described << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(line.partNum)
                     .arg(line.colorID)
                     .arg(line.quantity)
                     .arg(line.isSpare)
                     .arg(line.imgURL.value_or(QStringLiteral("-")));
  }
  described.sort();  // the statement orders by part number only
  // A picture stored as a full address comes back without the base in front. In text order
  // "3001/4/1/1" precedes "3001/4/12/0", because a slash sorts before the digit 2.
  EXPECT_EQ(described,
            (QStringList{"3001/4/1/1/" + images() + "ldraw/4/3001.png", "3001/4/12/0/" + images() + "ldraw/4/3001.png",
                         "3003/14/2/0/" + images() + "elements/300302.jpg",
                         "3039/1/6/0/http://127.0.0.1:9/img/3039.png", "sticker1/0/1/0/-"}));
  EXPECT_TRUE(catalog().inventoryParts(QStringLiteral("nope")).isEmpty());
}

}  // namespace

namespace {

// Rows whose sort keys tie come in an order the plain statement leaves open;
// within each run of equal keys the rows are compared as sorted lists.
QStringList keyedRuns(const QList<pellworth::RebrickableCatalog::CatalogBrowsePartResult>& rows) {
  QStringList runs;
  QString key;
  QStringList run;
  // Closes the current run under its key. The empty run before the first row adds nothing.
  auto flush = [&] {
    run.sort();
    if (!run.isEmpty()) runs << key + QStringLiteral(": ") + run.join(QLatin1Char(' '));
    run.clear();
  };
  for (const auto& row : rows) {
    const QString rowKey = row.name + QLatin1Char('/') + row.colorName;
    // Must flush before key changes, or the finished run would be labelled with the next row's
    // key. Only neighbouring rows are grouped, so a wrong order between keys still shows.
    if (rowKey != key) flush();
    key = rowKey;
    run << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
               .arg(row.id(), row.categoryName, row.colorHex, row.imgURL.value_or(QStringLiteral("-")))
               .arg(row.partCatID)
               .arg(row.isTransparent)
               .arg(row.name);
  }
  // The last run has no following row to close it.
  flush();
  return runs;
}

TEST(RebrickableCatalogBrowseFastPath, GivesThePlainStatementsRowsInOrder) {
  pellworth::test::CatalogFixture fixture;
  const auto catalog = fixture.open();
  // Without fast paths both reads below would take the same route and agree whatever they
  // returned.
  ASSERT_TRUE(catalog->usesFastPaths());
  struct Case {
    const char* query;
    std::optional<int> category;
    QList<int> colors;
    // With no query, a limit of 4 ends after 3003-71, 3003-4, 3003-14 and 3001-0. A limit of 5
    // would split the two 3001-4 rows, and each route could rightly keep a different one.
    int limit;
  };
  // The limits end between runs of equal keys.
  const Case cases[] = {
      {"", std::nullopt, {}, 1000},       {"", std::nullopt, {}, 4}, {"brick", std::nullopt, {}, 1000},
      {"3", std::nullopt, {4, 14}, 1000}, {"", 11, {}, 3},           {"torso", std::nullopt, {1}, 1000},
      {"300121", std::nullopt, {}, 1000}};
  for (const Case& c : cases) {
    // The switch stays as the previous case left it, so it is set before each read.
    catalog->setFastPathsEnabled(true);
    const auto fast = catalog->browseParts(QString::fromUtf8(c.query), c.category, c.colors, c.limit);
    catalog->setFastPathsEnabled(false);
    const auto plain = catalog->browseParts(QString::fromUtf8(c.query), c.category, c.colors, c.limit);
    // Two empty lists would compare equal, so each case has to find something.
    EXPECT_FALSE(plain.isEmpty()) << c.query;
    EXPECT_EQ(keyedRuns(fast), keyedRuns(plain)) << c.query << " limit " << c.limit;
  }
}

}  // namespace
