/*
 * Runs tables of criteria against the fixture catalog and compares the set or part numbers found,
 * in order, with the expected lists. Each table goes through the plain statements and the fast
 * ones, so a result may not depend on the route taken. For sets there is a third round that checks
 * part names per candidate set. Other tests look at the generated SQL and its values, at colour
 * ids, and at the fields of the returned rows. A change in ranking or in the slack around a range
 * shows up here as a different order or a longer list.
 */
#include "CatalogTestSupport.h"

#include <limits>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using Criteria = RebrickableCatalog::IdentifyCriteria;
using PartFilter = RebrickableCatalog::IdentifyPartFilter;
using Kind = RebrickableCatalog::IdentifyPartFilter::KindCase;

// The defaults name no colour group, ask for one piece or more and set no upper bound, so a case
// spells out only what it tests.
PartFilter filter(Kind kind, const char* text, QSet<ColorGroup> groups = {}, int minQuantity = 1,
                  std::optional<int> maxQuantity = std::nullopt) {
  PartFilter result({kind, QString::fromUtf8(text)}, QString(), std::move(groups));
  result.minQuantity = minQuantity;
  result.maxQuantity = maxQuantity;
  return result;
}

// Sets the list to this one filter; cases that need a second one append it afterwards.
Criteria withFilter(PartFilter partFilter) {
  Criteria criteria;
  criteria.partFilters = {std::move(partFilter)};
  return criteria;
}

// The expected numbers are in ranking order, best first, and their number is also what
// identifySetCount has to return.
struct SetCase {
  const char* label;
  Criteria criteria;
  QStringList expected;
};

// A field left unset is no criterion. Zero and false are criteria of their own, which is why the
// cases below set them explicitly.
QList<SetCase> setCases() {
  Criteria red;
  red.colorGroups = {ColorGroup::red};
  Criteria yellow;  // all of 6008-1 is yellow, 15 % of 6001-1
  yellow.colorGroups = {ColorGroup::yellow};
  Criteria redAndBlue;
  // Several groups widen the search instead of narrowing it: 6005-1 is absent from the red case
  // and appears here.
  redAndBlue.colorGroups = {ColorGroup::red, ColorGroup::blue};
  Criteria noMinifigs;
  noMinifigs.minMinifigCount = 0;
  Criteria twoMinifigs;
  // 6000-1 comes first with its two police officers; the sets after it are kept because they are
  // one figure range off.
  twoMinifigs.minMinifigCount = 2;
  Criteria stickers;
  stickers.requireStickers = true;
  Criteria noStickers;
  noStickers.requireStickers = false;
  Criteria animals;
  animals.requireAnimals = true;
  Criteria big;
  big.minPieces = 50;
  // The largest int stands for no upper end, so the piece bound has only its lower side.
  big.maxPieces = std::numeric_limits<int>::max();
  Criteria years;
  years.minYear = 2010;
  // The middle of the range is (2010 + 2015) / 2 = 2012 in whole numbers, and the expected order
  // starts from there.
  years.maxYear = 2015;
  Criteria combined = withFilter(filter(Kind::searchTerm, "brick", {}, 3));
  combined.colorGroups = {ColorGroup::red};
  // All three have to hold. 6002-1 is in the lists for red and for three bricks or more, so it is
  // the year that leaves it out.
  combined.minYear = 2000;
  // Part-name searches beside other criteria, where the candidate sets may be
  // checked one by one.
  Criteria nameAndYears = withFilter(filter(Kind::searchTerm, "brick", {ColorGroup::red}, 2, 12));
  // The upper bound of 12 is what drops 6000-1, which the case for red bricks without a maximum
  // does list.
  nameAndYears.minYear = 2010;
  Criteria nameAndFig = withFilter(filter(Kind::searchTerm, "slope"));
  // Part filters add up: a set has to satisfy each of them, here a slope among its parts and the
  // figure.
  nameAndFig.partFilters.append(filter(Kind::specificMinifig, "fig-000001"));
  Criteria minifigPartOnly = withFilter(filter(Kind::searchTerm, "torso"));
  // The piece range supplies candidate sets to check one by one, and a part found only inside a
  // minifigure must not count on that route either.
  minifigPartOnly.maxPieces = 1000;
  Criteria twoNames = withFilter(filter(Kind::searchTerm, "plate"));
  // Each filter keeps its own quantity: one plate is enough, but five bricks are needed.
  twoNames.partFilters.append(filter(Kind::searchTerm, "brick", {}, 5));

  // Stickers and animals beside other criteria, also checked set by set.
  Criteria stickersAndRed = stickers;
  stickersAndRed.colorGroups = {ColorGroup::red};
  Criteria noStickersFrom2010 = noStickers;
  noStickersFrom2010.minYear = 2010;
  Criteria animalsAndPieces = animals;
  animalsAndPieces.minPieces = 100;
  Criteria withPartAndYears = withFilter(filter(Kind::specific, "3001"));
  withPartAndYears.minYear = 2013;
  // 6000-1 is from 2015, one year past the end and within the two years of slack. 6003-1 also
  // holds 3001, but as a set of 2010 it lies three years before 2013 and drops out.
  withPartAndYears.maxYear = 2014;
  // Takes pieces, years and figures in that order, with {} for a field left unset. The five
  // parameters share one type, so swapped arguments would still compile.
  const auto given = [](std::optional<int> minPieces, std::optional<int> maxPieces, std::optional<int> minYear,
                        std::optional<int> maxYear, std::optional<int> figures) {
    Criteria criteria;
    criteria.minPieces = minPieces;
    criteria.maxPieces = maxPieces;
    criteria.minYear = minYear;
    criteria.maxYear = maxYear;
    criteria.minMinifigCount = figures;
    return criteria;
  };

  // Typed % and _ are ordinary characters: "0_o" finds nothing, where a pattern could match any
  // character in the middle. For 500 to 999 pieces the slack is about 125, which lets in the set
  // with 400.
  return {
      {"red, a red spare alone is not enough", red, {"6000-1", "6003-1", "6002-1"}},
      {"yellow", yellow, {"6008-1", "6001-1", "6000-1"}},
      {"red and blue", redAndBlue, {"6000-1", "6003-1", "6005-1", "6002-1"}},
      {"3001", withFilter(filter(Kind::specific, "3001")), {"6000-1", "6003-1", "6002-1"}},
      {"3001 at least 13", withFilter(filter(Kind::specific, "3001", {}, 13)), {"6000-1"}},
      {"3001 red 0..5", withFilter(filter(Kind::specific, "3001", {ColorGroup::red}, 0, 5)), {"6003-1"}},
      {"name brick 3+", withFilter(filter(Kind::searchTerm, "brick", {}, 3)), {"6000-1", "6003-1", "6002-1"}},
      {"name brick red",
       withFilter(filter(Kind::searchTerm, "BRICK", {ColorGroup::red})),
       {"6000-1", "6007-1", "6003-1"}},
      {"name brick 2..3", withFilter(filter(Kind::searchTerm, "brick", {}, 2, 3)), {"6007-1"}},
      {"name %", withFilter(filter(Kind::searchTerm, "%")), {"6001-1"}},
      {"name _", withFilter(filter(Kind::searchTerm, "0_o")), {}},
      {"fig", withFilter(filter(Kind::specificMinifig, "fig-000001")), {"6005-1", "6000-1"}},
      {"fig 3+", withFilter(filter(Kind::specificMinifig, "fig-000001", {}, 3)), {"6000-1"}},
      {"fig name, colours ignored", withFilter(filter(Kind::minifigSearchTerm, "bat", {ColorGroup::red})), {"6001-1"}},
      // Below the sets that fit, those one figure range off.
      {"no minifigs",
       noMinifigs,
       {"6007-1", "6003-1", "6004-1", "6008-1", "6005-1", "6001-1", "6000-1", "6002-1"}},
      {"two minifigs", twoMinifigs, {"6000-1", "6005-1", "6001-1", "6002-1"}},
      {"stickers", stickers, {"6000-1"}},
      {"no stickers", noStickers, {"6005-1", "6001-1", "6007-1", "6003-1", "6004-1", "6008-1", "6002-1"}},
      {"animals", animals, {"6002-1"}},
      {"50 pieces or more", big, {"6005-1", "6001-1", "6000-1", "6003-1", "10179-1", "6002-1"}},
      {"2010 to 2015, nearest 2012 first", years, {"6007-1", "6006-1", "6001-1", "6000-1", "6003-1"}},
      {"three criteria", combined, {"6000-1", "6003-1"}},
      {"3001 yellow, line without inventory", withFilter(filter(Kind::specific, "3001", {ColorGroup::yellow})), {}},
      {"name torso, only in minifigures", withFilter(filter(Kind::searchTerm, "torso")), {}},
      {"name torso and pieces", minifigPartOnly, {}},
      {"name red 2..12 from 2010", nameAndYears, {"6007-1", "6003-1"}},
      {"name slope and fig", nameAndFig, {"6000-1"}},
      {"two names", twoNames, {"6000-1", "6003-1"}},
      {"stickers and red", stickersAndRed, {"6000-1"}},
      {"no stickers from 2010", noStickersFrom2010, {"6005-1", "6001-1", "6007-1", "6003-1"}},
      {"animals, 100 pieces or more", animalsAndPieces, {"6002-1"}},
      // What a collector gives is a recollection: the sets nearest it come first, not the newest.
      // and below them the sets a quarter of the range outside it, nearest first.
      {"100 to 499 pieces: nearest 300 first",
       given(100, 499, {}, {}, {}),
       {"6005-1", "6002-1", "6000-1", "6003-1", "6001-1", "2015-1", "6007-1", "6004-1", "6008-1", "6006-1", "0000-1"}},
      {"one figure or more: open, newest first",
       given({}, {}, {}, {}, 1),
       {"6005-1", "6001-1", "6000-1", "6002-1", "6007-1", "6003-1", "6004-1", "6008-1"}},
      {"pieces and years add up",
       given(0, 99, 2010, 2015, {}),
       {"6007-1", "6001-1", "6006-1", "6003-1", "6000-1"}},
      // A memory a little off still finds the set, below every set that fits: two years outside
      // the years, a quarter outside the piece range, one figure range off; a part the set does
      // not hold still leaves it out.
      {"two years off, below those that fit",
       given({}, {}, 2012, 2014, {}),
       {"6007-1", "6006-1", "6001-1", "6000-1", "6003-1"}},
      {"a year off with a part", withPartAndYears, {"6000-1"}},
      {"400 pieces remembered as 500 to 999", given(500, 999, {}, {}, {}), {"6002-1"}},
      {"five figures or more for three or fewer",
       given({}, {}, {}, {}, 5),
       {"6005-1", "6001-1", "6000-1", "6002-1"}},
      {"open ranges fit alike: newest first",
       given(300, std::numeric_limits<int>::max(), 2000, {}, {}),
       {"6005-1", "10179-1"}},
  };
}

// GoogleTest does not allow TEST and TEST_F in one suite, so tests that open a fixture of their
// own use other suite names.
class RebrickableCatalogIdentify : public CatalogTest {};

TEST(RebrickableCatalogIdentifySets, FastAndPlainStatementsGiveTheExpectedSets) {
  CatalogFixture fixture;
  const auto catalog = fixture.open();
  // Without this the fast rounds could quietly repeat the plain one and prove nothing about the
  // fast statements.
  ASSERT_TRUE(catalog->usesFastPaths());
  // Plain; fast with part-name searches over all their lines; fast with them
  // checked per candidate set.
  for (const auto& [fast, perCandidateLimit] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{true, 1000}}) {
    // One catalog serves all rounds and keeps its switches, so both are set anew at the start of
    // each.
    catalog->setFastPathsEnabled(fast);
    catalog->setPerCandidateSearchLimit(perCandidateLimit);
    for (const SetCase& c : setCases()) {
      const auto mode = QStringLiteral(" fast %1 per candidate up to %2").arg(fast).arg(perCandidateLimit);
      EXPECT_EQ(ids(catalog->identifySets(c.criteria, 200)), c.expected) << c.label << mode.toStdString();
      // The list and the count come from separate calls, and the limit of 200 is far above any
      // expected list, so the two numbers have to agree.
      EXPECT_EQ(catalog->identifySetCount(c.criteria), c.expected.size()) << c.label << mode.toStdString();
    }
  }
}

// With the red rows gone, a search relying on the stored groups would miss red sets. The same list
// as in the table above shows that the colours are worked out another way.
TEST(RebrickableCatalogIdentifySets, StoredColourGroupsThatDifferFromTheRulesAreNotUsed) {
  CatalogFixture fixture;
  fixture.execute(
      QStringLiteral("DELETE FROM catalog_color_groups WHERE color_group = 'red';"
                     "DELETE FROM catalog_color_group_sets;"));
  // Opened only after the edit, so the catalog meets the altered tables from the start.
  const auto catalog = fixture.open();
  Criteria red;
  red.colorGroups = {ColorGroup::red};
  EXPECT_EQ(ids(catalog->identifySets(red, 200)), (QStringList{"6000-1", "6003-1", "6002-1"}));
}

// Two sets of the same size, mostly grey: the older is a quarter white and black, yet
// neither colour makes up 15 % of it; the newer has a little of each.
const QString kMainColourRows = QStringLiteral(R"sql(
INSERT INTO sets VALUES ('7000-1', 'Old Freighter', 2000, 7, 120, NULL), ('7001-1', 'New Shuttle', 2020, 7, 120, NULL);
INSERT INTO inventories VALUES (30, 1, '7000-1'), (31, 1, '7001-1');
INSERT INTO inventory_parts VALUES
  (30, '3001', 15, 13, 0, NULL), (30, '3001', 0, 12, 0, NULL), (30, '3001', 71, 75, 0, NULL),
  (30, '3003', 15, 40, 1, NULL),
  (31, '3001', 15, 3, 0, NULL), (31, '3001', 0, 2, 0, NULL), (31, '3001', 71, 95, 0, NULL);
)sql");

// The colours a collector names rank the sets by the share of their pieces in those
// colours, together, rather than drop a set where each stays under a fixed share.
TEST(RebrickableCatalogIdentifySets, ChosenColoursRankSetsByTheirShareTogether) {
  CatalogFixture fixture({.extraRows = kMainColourRows});
  const auto catalog = fixture.open();
  // Both added sets have 120 pieces, so 110 to 130 suits them equally and leaves the order to the
  // colours.
  const auto sized = [](QList<ColorGroup> groups) {
    Criteria criteria;
    criteria.colorGroups = std::move(groups);
    criteria.minPieces = 110;
    criteria.maxPieces = 130;
    return criteria;
  };
  // Each set has 100 pieces in its lines flagged 0. The older holds 13 white and 12 black, 25
  // together, against 3 and 2 in the newer, so it leads although newest first would put it last.
  // For grey it is 75 against 95, which turns the order round.
  const struct {
    const char* label;
    Criteria criteria;
    QStringList expected;
  } cases[] = {
      {"white and black", sized({ColorGroup::white, ColorGroup::black}), {"7000-1", "7001-1"}},
      {"white alone", sized({ColorGroup::white}), {"7000-1", "7001-1"}},
      {"black, then white", sized({ColorGroup::black, ColorGroup::white}), {"7000-1", "7001-1"}},
      {"grey: the newer is greyer", sized({ColorGroup::gray}), {"7001-1", "7000-1"}},
      {"a colour neither holds", sized({ColorGroup::red}), {}},
  };
  for (const auto& [fast, perCandidateLimit] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{true, 1000}}) {
    catalog->setFastPathsEnabled(fast);
    catalog->setPerCandidateSearchLimit(perCandidateLimit);
    for (const auto& c : cases) {
      const auto mode = QStringLiteral(" fast %1 per candidate up to %2").arg(fast).arg(perCandidateLimit);
      EXPECT_EQ(ids(catalog->identifySets(c.criteria, 200)), c.expected) << c.label << mode.toStdString();
      EXPECT_EQ(catalog->identifySetCount(c.criteria), c.expected.size()) << c.label << mode.toStdString();
    }
  }
}

// Empty criteria mean no result, not the whole catalog. The statement is then a constant one
// without rows, and the prefix and suffix passed in do not appear in it.
TEST_F(RebrickableCatalogIdentify, NothingToLookForMatchesNothing) {
  const auto sql =
      catalog().identifySetSQL({}, QStringLiteral("SELECT COUNT(*) FROM ("), QStringLiteral(")"), false, 0);
  EXPECT_EQ(sql.sql, QStringLiteral("SELECT 0 WHERE 1=0"));
  EXPECT_TRUE(sql.values.isEmpty());
  EXPECT_EQ(catalog().identifySetCount({}), 0);
  EXPECT_TRUE(catalog().identifySets({}, 200).isEmpty());
}

TEST_F(RebrickableCatalogIdentify, PlainStatementFollowsTheCriteria) {
  // Leaving out the query tables makes the catalog build the plain statement, whose text is
  // compared to the letter, line breaks included.
  CatalogFixture fixture({.fullText = true, .queryTables = false});
  const auto plain = fixture.open();
  // The minimum of 0 is bound as 1 below. The statement groups the lines of the part, so a set
  // without it has no group to count.
  Criteria criteria = withFilter(filter(Kind::specific, "3001", {}, 0, 4));
  criteria.maxPieces = std::numeric_limits<int>::max();
  // A quarter off 10 leaves 7.5, which is bound as 8.
  criteria.minPieces = 10;
  // With true the limit 7 is added after the values of the criteria. The statement here has four
  // question marks for five values, so the suffix a caller passes has to bring the one for the
  // limit.
  const auto sql = plain->identifySetSQL(criteria, QString(), QString(), true, 7);
  EXPECT_EQ(sql.sql,
            QStringLiteral("SELECT i.set_num\nFROM inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\n"
                           "\nWHERE ip.part_num = ?\nGROUP BY i.set_num\nHAVING SUM(ip.quantity) BETWEEN ? AND ?\n"
                           "INTERSECT\nSELECT set_num FROM sets WHERE num_parts >= ?\nINTERSECT\n"
                           "SELECT set_num FROM sets\n"));
  // Ten pieces or more, remembered a little off, reach to eight.
  EXPECT_EQ(sql.values, (QVariantList{QStringLiteral("3001"), 1, 4, qint64(8), 7}));
}

TEST_F(RebrickableCatalogIdentify, ColourIdsOfGroups) {
  EXPECT_EQ(catalog().colorIDs(ColorGroup::red), QList<int>{4});
  EXPECT_EQ(catalog().colorIDs(ColorGroup::transparent), QList<int>{36});
  EXPECT_TRUE(catalog().colorIDs(ColorGroup::purple).isEmpty());
  // Order and repeats are kept: yellow is named twice and its id 14 comes out twice.
  EXPECT_EQ(catalog().colorIDsForGroups({ColorGroup::yellow, ColorGroup::red, ColorGroup::yellow}),
            (QList<int>{14, 4, 14}));
  Criteria purple;
  purple.colorGroups = {ColorGroup::purple};
  // A group without any colour in the catalog empties the whole search. Skipping it would leave
  // the year alone and return every set from 2000 on.
  purple.minYear = 2000;
  EXPECT_EQ(catalog().identifySetSQL(purple, QString(), QString(), false, 0).sql, QStringLiteral("SELECT 0 WHERE 1=0"));
}

// Equality looks at kind and colours but not at quantities: 1 or more equals 5 to 9 here. Code
// that uses == to notice an edited filter would miss a changed quantity.
TEST(RebrickableCatalogIdentifySets, PartFiltersCompareByWhatTheyLookFor) {
  PartFilter a = filter(Kind::specific, "3001", {ColorGroup::red}, 1);
  PartFilter b = filter(Kind::specific, "3001", {ColorGroup::red}, 5, 9);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == filter(Kind::searchTerm, "3001", {ColorGroup::red}));
  EXPECT_FALSE(a == filter(Kind::specific, "3001"));
}

// The expected part numbers are in ranking order, as for the sets.
struct PieceCase {
  const char* label;
  IdentifyPieceCriteria criteria;
  QStringList expected;
};

// Builds the part searches; as with the sets, false differs from an unset field.
QList<PieceCase> pieceCases() {
  IdentifyPieceCriteria red;
  red.colorGroups = {ColorGroup::red};
  IdentifyPieceCriteria redTransparent = red;
  redTransparent.requireTransparent = true;
  IdentifyPieceCriteria neverTransparent;
  neverTransparent.requireTransparent = false;
  neverTransparent.shape = ShapeFamily::brick;
  IdentifyPieceCriteria brick2x4;
  brick2x4.shape = ShapeFamily::brick;
  brick2x4.dimensionAxes = {4, 2};
  // Sizes alone search every part, as a shape with sizes searches its parts.
  IdentifyPieceCriteria sizesOnly;
  sizesOnly.dimensionAxes = {4, 2};
  // A single size is a valid search on its own and does not need a second one to go with it.
  IdentifyPieceCriteria oneSizeOnly;
  oneSizeOnly.dimensionAxes = {8};
  IdentifyPieceCriteria studs;
  studs.requireStudsOnTop = true;
  IdentifyPieceCriteria noStuds;
  // True and false ask for opposite parts, and their two expected lists have no part in common.
  noStuds.requireStudsOnTop = false;
  IdentifyPieceCriteria name;
  // The blanks around the term and its % and _ must not keep p50 from being found.
  name.nameSearchTerm = QStringLiteral(" 50%_ ");
  IdentifyPieceCriteria sloped;
  sloped.requireSloped = true;
  sloped.colorGroups = {ColorGroup::red, ColorGroup::blue};
  IdentifyPieceCriteria notTransparentSlope;
  notTransparentSlope.requireTransparent = false;
  notTransparentSlope.nameSearchTerm = QStringLiteral("slope");
  // Copied from red, so colour and name both apply: 3020 is filed under plates as well but is not
  // among the red parts.
  IdentifyPieceCriteria redPlate = red;
  redPlate.nameSearchTerm = QStringLiteral("plate");

  return {
      // The parts the most inventory lines hold first, printed ones last.
      {"red", red, {"3003", "3001", "3024", "3039"}},
      {"red and transparent", redTransparent, {"3024"}},
      {"brick shape, never transparent", neverTransparent, {"3003", "3001", "3039", "9999"}},
      {"brick 2 x 4", brick2x4, {"3001"}},
      {"sizes 2 x 4 alone", sizesOnly, {"3001", "3020"}},
      {"size 8 alone", oneSizeOnly, {"9999"}},
      {"studs on top", studs, {"3003", "3001", "3024", "3020", "3039", "p50", "9999"}},
      {"no studs on top", noStuds, {"horse1", "x100", "sticker1", "973pr1"}},
      {"name with wildcards", name, {"p50"}},
      {"sloped red or blue", sloped, {"3039"}},
      {"never transparent, named slope", notTransparentSlope, {"3039"}},
      {"red, named plate", redPlate, {"3024"}},
  };
}

TEST(RebrickableCatalogIdentifyPieces, FastAndPlainStatementsGiveTheExpectedParts) {
  CatalogFixture fixture;
  const auto catalog = fixture.open();
  for (const bool fast : {true, false}) {
    catalog->setFastPathsEnabled(fast);
    for (const PieceCase& c : pieceCases()) {
      EXPECT_EQ(ids(catalog->identifyPieces(c.criteria, 200)), c.expected) << c.label << " fast " << fast;
      // Counts are compared only for cases without sizes, so this test does not settle what
      // identifyPieceCount gives when sizes are set.
      if (c.criteria.dimensionAxes.isEmpty()) {
        EXPECT_EQ(catalog->identifyPieceCount(c.criteria), c.expected.size()) << c.label << " fast " << fast;
      }
    }
  }
}

// Without a criterion on the parts table the count takes every part number of
// the matching lines, also one that the parts table lacks; the fetch joins the
// parts and leaves it out.
TEST(RebrickableCatalogIdentifyPieces, ColourAloneCountsPartNumbersMissingFromTheParts) {
  CatalogFixture fixture;
  const auto catalog = fixture.open();
  IdentifyPieceCriteria blue;
  blue.colorGroups = {ColorGroup::blue};
  for (const bool fast : {true, false}) {
    catalog->setFastPathsEnabled(fast);
    // Four numbers are counted and three listed; the difference is the one number without a parts
    // row.
    EXPECT_EQ(catalog->identifyPieceCount(blue), 4) << "fast " << fast;
    EXPECT_EQ(ids(catalog->identifyPieces(blue, 200)), (QStringList{"3039", "x100", "973pr1"})) << "fast " << fast;
  }
}

// Joins the fields of each row into one string, so a single comparison covers order, category,
// image and number of axes.
TEST_F(RebrickableCatalogIdentify, PieceRowsCarryImageCategoryAndDimensions) {
  IdentifyPieceCriteria criteria;
  criteria.nameSearchTerm = QStringLiteral("x");
  const auto rows = catalog().identifyPieces(criteria, 200);
  QStringList described;
  for (const auto& row : rows) {
    // The arg call with several strings fills all places in one pass, so a % inside a name or
    // address is not taken for a further place. A dash marks a missing image or missing
    // dimensions.
    described << QStringLiteral("%1|%2|%3|%4")
                     .arg(row.partNum, row.categoryName, row.imgURL.value_or(QStringLiteral("-")),
                          row.dimensions ? QString::number(row.dimensions->axes.size()) : "-");
  }
  // The base comes from the catalog class, so the test holds whatever it is set to. The rows cover
  // an element picture, a picture by colour and part, an address stored with the data, and none.
  const QString base = RebrickableCatalog::partImagesBase();
  EXPECT_EQ(described,
            (QStringList{"3003|Bricks|" + base + "elements/300302.jpg|2", "3001|Bricks|" + base + "ldraw/4/3001.png|2",
                         "3024|Plates|-|2", "3020|Plates|-|2", "3039|Bricks Sloped|http://127.0.0.1:9/img/3039.png|2",
                         "x100||-|2", "9999|Bricks|-|2"}));
  // The same search finds seven parts above, so two rows show that the limit is applied.
  EXPECT_EQ(catalog().identifyPieces(criteria, 2).size(), 2);
}

}  // namespace
