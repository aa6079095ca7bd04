#include "CatalogTestSupport.h"

#include "Identify/IdentifyPieceCriteria.h"

using namespace pellworth;
using namespace pellworth::test;

namespace {

// The traps of a part search: a size whose first measure starts another ("Plate 2 x 12" for "2x1"), a
// name with an apostrophe; a part in many colours whose number starts with the number
// typed and whose name sorts first, a part no inventory uses, printed parts of a plain part's
// shape that more sets hold, names longer than the plain part's, a size written joined, a
// part number that starts with a word, parts in many lines of few sets (and of figures) beside
// parts in more sets, a name that starts with the words typed but for one ("Slope 45 2 x 2" for
// "slope 2x2"), one that holds them further in ("... 1 x 1 with Round Hole"), and a number typed
// alone that a name holds as a measure ("Beam 1 x 7"), and parts that more sets hold whose
// names start with the words typed but whose category is another kind ("Technic Axle Connector"
// among the Technic Connectors for "technic axle").
const QString kTraps = QStringLiteral(R"sql(
INSERT INTO part_categories VALUES
  (4, 'Duplo, Quatro and Primo'), (8, 'Technic Bricks'), (19, 'Tiles'), (12, 'Technic Connectors'), (18, 'Hinges, Arms and Turntables'),
  (23, 'Panels'), (29, 'Wheels and Tyres'), (36, 'Transportation - Land'), (46, 'Technic Axles'), (51, 'Technic Beams'),
  (53, 'Technic Pins');
INSERT INTO parts VALUES
  ('30010', 'Arm Holder Brick 1 x 2', 11, 'Plastic'),
  ('3001a', 'Brick 2 x 4 without Cross Supports', 11, 'Plastic'),
  ('3001pr1', 'Brick 2 x 4 with Braille A Print', 11, 'Plastic'),
  ('3068b', 'Tile 2 x 2 with Groove', 14, 'Plastic'),
  ('3068bpr1', 'Tile 2 x 2 with Groove with Police Print', 14, 'Plastic'),
  ('3023', 'Plate 1 x 2', 14, 'Plastic'),
  ('30236', 'Brick 1 x 2 with Handle', 11, 'Plastic'),
  ('dup1', 'Duplo Brick 2x4', 11, 'Plastic'),
  ('brickslot1', 'Door 1 x 2 for Slotted Bricks', 11, 'Plastic'),
  ('30603', 'Slope 2 x 2 No Studs, with Side Pistons', 3, 'Plastic'),
  ('62462', 'Technic Pin Connector Round [Slotted]', 12, 'Plastic'),
  ('2780', 'Technic Pin with Friction Ridges', 53, 'Plastic'),
  ('3062b', 'Brick Round 1 x 1 Open Stud', 11, 'Plastic'),
  ('6541', 'Technic Brick 1 x 1 with Round Hole', 8, 'Plastic'),
  ('6524', 'Duplo Technic Beam 7', 4, 'Plastic'), ('32524', 'Technic Beam 1 x 7 Thick', 51, 'Plastic'),
  ('32039', 'Technic Axle Connector with Axle Hole', 12, 'Plastic'), ('4519', 'Technic Axle 3', 46, 'Plastic'),
  ('62361', 'Wheel Arch, Mudguard 1 x 6', 36, 'Plastic'), ('2695', 'Wheel 30 x 13', 29, 'Plastic'),
  ('2447', 'Hinge Panel 1 x 4 x 3', 23, 'Plastic'), ('3937', 'Hinge Brick 1 x 2 Base', 18, 'Plastic'),
  ('2445', 'Plate 2 x 12', 14, 'Plastic'), ('kc1', 'Tile 1 x 2 with King''s Crest Print', 19, 'Plastic');
WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1120)
INSERT INTO colors SELECT i, 'Colour ' || i, '123456', 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1120)
INSERT INTO inventory_parts SELECT 3, '30236', i, 1, 0, NULL FROM n;
INSERT INTO inventory_parts VALUES
  (1, '30010', 0, 1, 0, NULL), (1, '30010', 1, 1, 0, NULL), (1, '30010', 4, 1, 0, NULL), (3, '30010', 14, 1, 0, NULL),
  (3, '30010', 15, 1, 0, NULL), (4, '30010', 0, 1, 0, NULL), (7, '30010', 0, 1, 0, NULL), (8, '30010', 71, 1, 0, NULL),
  (1, '3001pr1', 15, 1, 0, NULL), (3, '3001pr1', 15, 1, 0, NULL), (4, '3001pr1', 15, 1, 0, NULL),
  (7, '3001pr1', 15, 1, 0, NULL), (8, '3001pr1', 15, 1, 0, NULL), (10, '3001pr1', 15, 1, 0, NULL),
  (11, '3001pr1', 15, 1, 0, NULL),
  (1, '3068bpr1', 15, 1, 0, NULL), (3, '3068bpr1', 15, 1, 0, NULL), (4, '3068bpr1', 15, 1, 0, NULL),
  (8, '3068b', 15, 1, 0, 'ldraw/15/3068b.png'), (8, '3068b', 15, 2, 0, 'ldraw/15/3068b-2.png'),
  (1, '3023', 71, 1, 0, NULL), (8, 'dup1', 4, 1, 0, NULL),
  (1, 'brickslot1', 0, 1, 0, NULL), (3, 'brickslot1', 0, 1, 0, NULL),
  (8, '30603', 0, 1, 0, NULL), (8, '30603', 1, 1, 0, NULL), (8, '30603', 4, 1, 0, NULL),
  (8, '62462', 0, 1, 0, NULL), (8, '62462', 1, 1, 0, NULL), (8, '62462', 4, 1, 0, NULL),
  (8, '62462', 14, 1, 0, NULL), (5, '62462', 0, 1, 0, NULL), (6, '62462', 0, 1, 0, NULL),
  (1, '2780', 0, 1, 0, NULL), (3, '2780', 0, 1, 0, NULL), (4, '2780', 0, 1, 0, NULL),
  (1, '3062b', 15, 1, 0, NULL), (3, '3062b', 15, 1, 0, NULL),
  (1, '6541', 0, 1, 0, NULL), (3, '6541', 0, 1, 0, NULL), (4, '6541', 0, 1, 0, NULL),
  (1, '6524', 0, 1, 0, NULL), (1, '32524', 0, 1, 0, NULL), (3, '32524', 0, 1, 0, NULL),
  (1, '32039', 0, 1, 0, NULL), (3, '32039', 0, 1, 0, NULL), (4, '32039', 0, 1, 0, NULL), (7, '4519', 0, 1, 0, NULL),
  (1, '62361', 0, 1, 0, NULL), (3, '62361', 0, 1, 0, NULL), (7, '2695', 0, 1, 0, NULL),
  (1, '2447', 0, 1, 0, NULL), (3, '2447', 0, 1, 0, NULL), (7, '3937', 0, 1, 0, NULL);
)sql");

struct Fixtures {
  CatalogFixture withFullText{{.fullText = true, .queryTables = true, .extraRows = kTraps}};
  CatalogFixture withoutFullText{{.fullText = false, .queryTables = true, .extraRows = kTraps}};
};

// Each catalog with and without full text, each read through the derived tables and without.
template <typename Check>
void forEachCatalog(Check check) {
  static Fixtures fixtures;
  for (const CatalogFixture* fixture : {&fixtures.withFullText, &fixtures.withoutFullText}) {
    const auto catalog = fixture->open();
    for (const bool fast : {true, false}) {
      catalog->setFastPathsEnabled(fast);
      check(*catalog, QStringLiteral("full text %1, fast %2").arg(catalog->hasPartsFTS()).arg(fast).toStdString());
    }
  }
}

QStringList partNumbers(const QList<RebrickableCatalog::CatalogBrowsePartResult>& rows) {
  QStringList numbers;
  for (const auto& row : rows)
    if (!numbers.contains(row.partNum)) numbers.append(row.partNum);
  return numbers;
}

TEST(PartSearch, TheMeantPartComesFirstInTheCatalogAndThePicker) {
  const struct {
    const char* query;
    QStringList first;  // the first parts, in order
  } cases[] = {
      {"3001", {"3001", "30010", "3001a"}},
      {"  3001 ", {"3001", "30010", "3001a"}},
      {"3023", {"3023", "30236"}},
      {"brick 2 x 4", {"3001", "dup1", "3001a", "3001pr1"}},
      {"Brick 2x4", {"3001", "dup1", "3001a", "3001pr1"}},
      {"2x4 brick", {"3001", "dup1"}},
      {"brick 2×4", {"3001", "dup1", "3001a", "3001pr1"}},
      {"brick 2 4", {"3001"}},
      // A word names no part number, and names that start with it come first, the most used first.
      {"brick", {"3003", "3001", "6541"}},
      {"plate 1 x 2", {"3023"}},
      {"tile 2 x 2", {"3068b", "3068bpr1"}},
      {"slope 45 2 x 2", {"3039"}},
      // Names whose first words, with one more, are the words typed come first, and in each the
      // parts the most sets hold: not the most lines, which a part in many colours of one set or
      // in figures has.
      {"slope 2x2", {"3039", "30603"}},
      {"technic pin", {"2780", "62462"}},
      {"round brick 1x1", {"3062b", "6541"}},
      {"1 x 1 round brick", {"3062b", "6541"}},
      // A number alone is a measure of the size there.
      {"technic beam 7", {"32524", "6524"}},
      // Among those, a part whose category names the kind typed (in the singular or the plural)
      // comes before parts of other kinds that more sets hold.
      {"technic axle", {"4519", "32039"}},
      {"wheel", {"2695", "62361"}},
      {"Hinge", {"3937", "2447"}},
      // Found though no inventory holds it.
      {"3001a", {"3001a"}},
      {"unused", {"9999"}},
      {"50%_off", {"p50"}},
  };
  forEachCatalog([&](const RebrickableCatalog& catalog, const std::string& label) {
    for (const auto& c : cases) {
      const QString query = QString::fromUtf8(c.query);
      const QStringList browsed = partNumbers(catalog.browseParts(query, std::nullopt, {}, 1000));
      EXPECT_EQ(browsed.mid(0, c.first.size()), c.first) << c.query << ' ' << label;
      const QStringList picked = partNumbers(catalog.searchParts(query, 100));
      EXPECT_EQ(picked.mid(0, c.first.size()), c.first) << c.query << " picker " << label;
      EXPECT_EQ(picked, browsed) << c.query << " one search, one answer " << label;
    }
  });
}

// A size in either order with each measure whole, a plural and an apostrophe typed, left out or
// trailing find what the plain words find, in every part field.
TEST(PartSearch, EverySpellingOfAWordFindsWhatItsPlainFormFinds) {
  const struct {
    const char* query;
    const char* first;
    const char* never;
  } cases[] = {
      {"plate 2x1", "3023", "2445"},     {"plate 1x2", "3023", "2445"},  {"brick 4x2", "3001", ""},
      {"plate 12x2", "2445", "3023"},    {"plates 1x2", "3023", ""},     {"bricks 2 x 4", "3001", ""},
      {"brick 2x4'", "3001", ""},        {"kings crest", "kc1", ""},     {"king's crest", "kc1", ""},
      {"king\u2019s crest", "kc1", ""}, {"'kings' crest", "kc1", ""},
  };
  forEachCatalog([&](const RebrickableCatalog& catalog, const std::string& label) {
    for (const auto& c : cases) {
      const QString query = QString::fromUtf8(c.query);
      IdentifyPieceCriteria named;
      named.nameSearchTerm = query;
      QStringList identified;
      for (const auto& row : catalog.identifyPieces(named, 100)) identified.append(row.partNum);
      const std::pair<const char*, QStringList> lists[] = {
          {"catalog", partNumbers(catalog.browseParts(query, std::nullopt, {}, 1000))},
          {"picker", partNumbers(catalog.searchParts(query, 100))},
          {"identify", identified},
      };
      for (const auto& [field, found] : lists) {
        EXPECT_EQ(found.value(0), QString::fromUtf8(c.first)) << c.query << ' ' << field << ' ' << label;
        EXPECT_FALSE(found.contains(QString::fromUtf8(c.never))) << c.query << ' ' << field << ' ' << label;
      }
    }
  });
}

TEST(PartSearch, ListsEachPartAndColourOnceAndFindsUnusedParts) {
  forEachCatalog([&](const RebrickableCatalog& catalog, const std::string& label) {
    // 3001 in red is stored with two pictures, 3068b in white too: one row each.
    EXPECT_EQ(ids(catalog.browseParts(QStringLiteral("3001"), std::nullopt, {}, 3)),
              (QStringList{"3001-0", "3001-4", "3001-14"}))
        << label;
    EXPECT_EQ(ids(catalog.browseParts(QStringLiteral("3068b"), std::nullopt, {}, 1000)),
              (QStringList{"3068b-15", "3068bpr1-15"}))
        << label;
    // A part no inventory holds comes in no colour; a colour filter leaves it out.
    const auto unused = catalog.browseParts(QStringLiteral("3001a"), std::nullopt, {}, 1000);
    ASSERT_EQ(unused.size(), 1) << label;
    EXPECT_EQ(unused[0].name, QStringLiteral("Brick 2 x 4 without Cross Supports"));
    EXPECT_EQ(unused[0].categoryName, QStringLiteral("Bricks"));
    EXPECT_TRUE(catalog.browseParts(QStringLiteral("3001a"), std::nullopt, {4}, 1000).isEmpty()) << label;
    // A colour filter and a category keep the ranking among what they leave.
    EXPECT_EQ(ids(catalog.browseParts(QStringLiteral("brick"), std::nullopt, {4}, 1000)).mid(0, 2),
              (QStringList{"3003-4", "3001-4"}))
        << label;
    EXPECT_EQ(partNumbers(catalog.browseParts(QStringLiteral("1 x 2"), 14, {}, 1000)), (QStringList{"3023"})) << label;
    // The picker lists parts, not colours: the first part's three colours leave room for the rest.
    EXPECT_EQ(partNumbers(catalog.searchParts(QStringLiteral("302"), 3)), (QStringList{"3024", "3020", "3023"}))
        << label;
  });
}

// Typed text is searched as words, never read as query syntax.
TEST(PartSearch, HostileTextSearchesWords) {
  forEachCatalog([&](const RebrickableCatalog& catalog, const std::string& label) {
    for (const char* text : {"brick\" OR \"plate", "brick OR plate", "NEAR(brick plate)", "brick AND NOT plate",
                             "乐高 🧱", "'; DROP TABLE parts; --"}) {
      EXPECT_TRUE(catalog.browseParts(QString::fromUtf8(text), std::nullopt, {}, 1000).isEmpty()) << text << label;
      EXPECT_TRUE(catalog.searchParts(QString::fromUtf8(text), 100).isEmpty()) << text << label;
    }
    EXPECT_TRUE(catalog.browseParts(QString(500, u'a'), std::nullopt, {}, 1000).isEmpty()) << label;
  });
}

TEST(PartSearch, IdentifyAPieceRanksByUseWithPlainBeforePrinted) {
  const auto named = [](const char* text, QList<qint64> axes = {}) {
    IdentifyPieceCriteria criteria;
    criteria.nameSearchTerm = QString::fromUtf8(text);
    criteria.dimensionAxes = std::move(axes);
    return criteria;
  };
  IdentifyPieceCriteria brickThreeSizes;
  brickThreeSizes.shape = ShapeFamily::brick;
  brickThreeSizes.dimensionAxes = {2, 4, 1};
  const struct {
    const char* label;
    IdentifyPieceCriteria criteria;
    QStringList first;
  } cases[] = {
      {"2x4", named("2x4"), {"3001", "3020", "dup1"}},
      {"slope 2x2", named("slope 2x2"), {"3039"}},
      {"the most sets, not the most lines", named("technic pin"), {"2780", "62462"}},
      {"plate 1 x 2", named("plate 1 x 2"), {"3023"}},
      {"2 x 4 brick, words in any order", named("2 x 4 brick"), {"3001", "dup1"}},
      {"plain tile before printed", named("tile", {2, 2}), {"3068b", "3068bpr1"}},
      {"the most sets first, not the most colours", named("brick"), {"30010", "3003", "3001"}},
      {"a brick of two measures is one high", brickThreeSizes, {"3001", "3001a", "3001pr1"}},
      // A number finds its part here as in every part field: a part number, an element id.
      {"a part number", named("3023"), {"3023"}},
      {"a part number with letters", named("3001A"), {"3001a"}},
      {"an element id", named("300121"), {"3001"}},
  };
  forEachCatalog([&](const RebrickableCatalog& catalog, const std::string& label) {
    for (const auto& c : cases) {
      QStringList found;
      for (const auto& row : catalog.identifyPieces(c.criteria, 100)) found.append(row.partNum);
      EXPECT_EQ(found.mid(0, c.first.size()), c.first)
          << c.label << ' ' << label << ' ' << found.join(u',').toStdString();
    }
  });
}

}  // namespace

namespace {

// Bricks with studs on one, two and four sides and a headlight brick beside a plain brick and
// parts that hold an "Inside Stud"; hinge plates, a turntable and a hinge brick, whose category
// is of no shape.
const QString kTraitTraps = QStringLiteral(R"sql(
INSERT INTO part_categories VALUES
  (5, 'Bricks Special'), (9, 'Plates Special'), (18, 'Hinges, Arms and Turntables'), (65, 'Minifig Headwear');
INSERT INTO parts VALUES
  ('3005', 'Brick 1 x 1', 11, 'Plastic'),
  ('87087', 'Brick Special 1 x 1 with Stud on 1 Side', 5, 'Plastic'),
  ('47905', 'Brick Special 1 x 1 with Studs on 2 Opposite Sides', 5, 'Plastic'),
  ('4733', 'Brick Special 1 x 1 with Studs on 4 Sides', 5, 'Plastic'),
  ('4070', 'Brick Special 1 x 1 with Headlight', 5, 'Plastic'),
  ('hair1', 'Minifig Hair Short with Inside Stud Holder', 65, 'Plastic'),
  ('3794', 'Plate Special 1 x 2 with 1 Stud with Groove and Inside Stud Holder (Jumper)', 9, 'Plastic'),
  ('2429c01', 'Hinge Plate 1 x 4 Swivelling Complete', 18, 'Plastic'),
  ('3680c01', 'Turntable 2 x 2 Plate with Black Top', 18, 'Plastic'),
  ('3830', 'Hinge Brick 1 x 4 Swivel Base', 18, 'Plastic');
)sql");

TEST(IdentifyPiece, StudsOnASideAndHingesReadAsTheCatalogWritesThem) {
  static CatalogFixture withFullText{{.fullText = true, .queryTables = true, .extraRows = kTraitTraps}};
  static CatalogFixture plain{{.fullText = false, .queryTables = false, .extraRows = kTraitTraps}};
  const auto criteria = [](std::optional<ShapeFamily> shape, QList<qint64> axes, std::optional<bool> sideStuds) {
    IdentifyPieceCriteria result;
    result.shape = shape;
    result.dimensionAxes = std::move(axes);
    result.requireStudsOnSide = sideStuds;
    return result;
  };
  const QStringList sideStudBricks{"87087", "47905", "4733", "4070"};
  const QStringList insideStuds{"hair1", "3794"};
  const struct {
    const char* label;
    IdentifyPieceCriteria criteria;
    QStringList found;
    QStringList never;
  } cases[] = {
      {"a 1 x 1 brick with studs on a side", criteria(ShapeFamily::brick, {1, 1}, true), sideStudBricks, {"3005"}},
      {"studs on a side alone", criteria(std::nullopt, {}, true), sideStudBricks, insideStuds},
      {"a 1 x 1 brick without", criteria(ShapeFamily::brick, {1, 1}, false), {"3005"}, sideStudBricks},
      {"no side studs keeps an inside stud", criteria(std::nullopt, {}, false), insideStuds, sideStudBricks},
      {"a hinge plate", criteria(ShapeFamily::plateOrTile, {1, 4}, std::nullopt), {"2429c01"}, {"3830"}},
      {"a turntable", criteria(ShapeFamily::plateOrTile, {2, 2}, std::nullopt), {"3680c01"}, {}},
      {"a hinge brick", criteria(ShapeFamily::brick, {1, 4}, std::nullopt), {"3830"}, {"2429c01"}},
  };
  for (const CatalogFixture* fixture : {&withFullText, &plain}) {
    const auto catalog = fixture->open();
    for (const auto& c : cases) {
      QStringList found;
      for (const auto& row : catalog->identifyPieces(c.criteria, 100)) found.append(row.partNum);
      for (const QString& part : c.found) EXPECT_TRUE(found.contains(part)) << c.label << ' ' << part.toStdString();
      for (const QString& part : c.never) EXPECT_FALSE(found.contains(part)) << c.label << ' ' << part.toStdString();
    }
  }
}

}  // namespace
