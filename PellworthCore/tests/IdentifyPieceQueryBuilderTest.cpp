/*
 * Pins the SQL text and bind parameters of the piece search, and the filter that later thins its
 * rows by dimensions. Criteria become sub-selects joined by INTERSECT, or a single pass over the
 * parts when the sources ask for it, and the count and fetch queries are built from the same
 * conditions. Parameters are listed in the order of their placeholders, so moving a condition in
 * the SQL means moving its parameters too. The dimension tests run on rows built by hand and need
 * no database.
 */
#include "Identify/IdentifyPieceQueryBuilder.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

// Names the int alternative explicitly, so the value cannot land in another alternative of the
// variant.
QList<IdentifyPieceBindParam> ints(const QList<int>& values) {
  QList<IdentifyPieceBindParam> params;
  for (int v : values) params.emplaceBack(std::in_place_type<int>, v);
  return params;
}

TEST(IdentifyPieceQueryBuilder, NoCriterionGivesNoQuery) {
  EXPECT_FALSE(IdentifyPieceQueryBuilder::countQuery({}, {}));
  EXPECT_FALSE(IdentifyPieceQueryBuilder::fetchQuery({}, {}, 200));
  IdentifyPieceCriteria blanks;
  blanks.nameSearchTerm = QStringLiteral("   ");
  // isEmpty looks at the term as typed, so three spaces count as a criterion; the builder trims
  // them, finds nothing to search for and still returns no query.
  EXPECT_FALSE(blanks.isEmpty());
  EXPECT_FALSE(IdentifyPieceQueryBuilder::countQuery(blanks, {}));
}

TEST(IdentifyPieceQueryBuilder, ColourGroupsWithoutColoursMatchNothing) {
  IdentifyPieceCriteria criteria;
  criteria.colorGroups = {ColorGroup::red};
  criteria.requireTechnic = true;
  // Colour groups that lead to no colour ids must match nothing. Dropping the criterion instead
  // would leave only the technic condition and widen the result. The same text serves count and
  // fetch, and as a count it yields no row at all rather than a row with 0.
  const IdentifyPieceQuery expected{QStringLiteral("SELECT NULL AS part_num WHERE 1=0"), {}};
  EXPECT_EQ(IdentifyPieceQueryBuilder::countQuery(criteria, {}), expected);
  EXPECT_EQ(IdentifyPieceQueryBuilder::fetchQuery(criteria, {}, 200), expected);
}

TEST(IdentifyPieceQueryBuilder, IntersectsOneSubSelectPerCriterionInStepOrder) {
  IdentifyPieceCriteria criteria;
  // Set in the reverse of the expected order: the builder puts colours first, then technic, then
  // curved, whatever order the caller used.
  criteria.requireCurved = true;
  criteria.requireTechnic = true;
  criteria.colorGroups = {ColorGroup::red};
  const std::optional<IdentifyPieceQuery> query = IdentifyPieceQueryBuilder::countQuery(criteria, {4, 36});
  ASSERT_TRUE(query);
  EXPECT_EQ(query->sql,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT ip.part_num\nFROM inventory_parts ip\n"
                           "WHERE ip.color_id IN (?,?)\nINTERSECT\n"
                           "SELECT p.part_num FROM parts p\nWHERE p.part_cat_id IN (?,?,?,?,?,?,?,?,?,?,?,?,?,?)\n"
                           "INTERSECT\nSELECT p.part_num FROM parts p\nWHERE p.part_cat_id IN (?,?,?,?,?,?) OR "
                           "(p.name LIKE ? ESCAPE '\\' OR p.name LIKE ? ESCAPE '\\' OR p.name LIKE ? ESCAPE '\\')\n)"));
  // The first 16 numbers are the two colour ids and 14 part categories. The six categories and
  // three name patterns of the curved condition follow, as their placeholders do in the text.
  QList<IdentifyPieceBindParam> params = ints({4, 36, 8, 12, 22, 25, 26, 40, 44, 45, 46, 51, 52, 53, 54, 55});
  params += ints({6, 20, 21, 37, 47, 67});
  params << QStringLiteral("%curved%") << QStringLiteral("%round%") << QStringLiteral("%dish%");
  EXPECT_EQ(query->params, params);
}

TEST(IdentifyPieceQueryBuilder, NegatedClausesAreExactNegations) {
  IdentifyPieceCriteria criteria;
  // False is a criterion and differs from leaving the field unset, so three sub-selects are
  // expected.
  criteria.requireStudsOnTop = false;
  criteria.requireTransparent = false;
  criteria.requireStudsOnBottom = false;
  const std::optional<IdentifyPieceQuery> query = IdentifyPieceQueryBuilder::countQuery(criteria, {});
  ASSERT_TRUE(query);
  // The transparency test excludes part numbers instead of looking for opaque colours, so a part
  // that exists in both kinds is left out. In the studs condition the NOT encloses categories and
  // names together, and names with "no studs" are added back outside it.
  EXPECT_EQ(
      query->sql,
      QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT p.part_num FROM parts p\nWHERE p.part_num NOT IN (\n"
                     "    SELECT ip2.part_num FROM inventory_parts ip2\n    JOIN colors c2 ON c2.id = ip2.color_id\n"
                     "    WHERE c2.is_trans = 1\n)\nINTERSECT\n"
                     "SELECT p.part_num FROM parts p\nWHERE NOT (p.part_cat_id IN (?,?,?,?,?,?,?,?,?,?,?)\n"
                     "           OR p.name LIKE ? ESCAPE '\\'\n           OR p.name LIKE ? ESCAPE '\\')\n"
                     "   OR p.name LIKE ? ESCAPE '\\'\nINTERSECT\n"
                     "SELECT p.part_num FROM parts p\nWHERE NOT (p.name LIKE ? ESCAPE '\\')\n)"));
  // The eleven categories and the first two patterns fill the negated group; "%no studs%" belongs
  // to the test outside it and must come after them.
  QList<IdentifyPieceBindParam> params = ints({3, 5, 6, 8, 11, 20, 37, 9, 14, 21, 49});
  params << QStringLiteral("% plate%") << QStringLiteral("% brick%") << QStringLiteral("%no studs%")
         << QStringLiteral("%inverted%");
  EXPECT_EQ(query->params, params);
}

TEST(IdentifyPieceQueryBuilder, NameTermIsTrimmedAndMatchedLiterally) {
  IdentifyPieceCriteria criteria;
  // The term contains both LIKE wildcards and the escape character itself, so a missing escape in
  // the builder shows up here.
  criteria.nameSearchTerm = QStringLiteral("  50%_off\\x ");
  const std::optional<IdentifyPieceQuery> query = IdentifyPieceQueryBuilder::fetchQuery(criteria, {}, 200);
  ASSERT_TRUE(query);
  EXPECT_TRUE(query->sql.startsWith(QStringLiteral(
      "SELECT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, ''),\n       (SELECT ip2.img_url FROM "
      "inventory_parts ip2\n        WHERE ip2.part_num = p.part_num AND ip2.img_url IS NOT NULL\n        LIMIT 1) "
      "AS img_url\nFROM (SELECT p.part_num FROM parts p\nWHERE ((p.name LIKE ? ESCAPE '\\' OR ")))
      << query->sql.toStdString();
  EXPECT_TRUE(query->sql.endsWith(QStringLiteral(" DESC, p.name ASC, p.part_num ASC\nLIMIT ?")));
  // The typed 50%_off\x becomes %50\%\_off\\x%: the outer percent signs are wildcards, while the
  // inner signs are escaped and match literally.
  const QString pattern = QStringLiteral("%50\\%\\_off\\\\x%");
  // The pattern is bound twice, for the plain name and for the name without apostrophes. Then come
  // the trimmed term without escapes or wildcards, and the row limit last.
  const QList<IdentifyPieceBindParam> params{pattern, pattern, QStringLiteral("50%_off\\x"), 200};
  EXPECT_EQ(query->params, params);
}

TEST(IdentifyPieceQueryBuilder, DerivedSourceRenamesThePairTableAndFixesTies) {
  IdentifyPieceCriteria criteria;
  criteria.colorGroups = {ColorGroup::blue};
  criteria.requireTransparent = true;
  IdentifyPieceSources derived;
  derived.partColors = QStringLiteral("catalog_part_colors");
  derived.stableOrder = true;
  const auto plainCount = IdentifyPieceQueryBuilder::countQuery(criteria, {1});
  const auto fastCount = IdentifyPieceQueryBuilder::countQuery(criteria, {1}, derived);
  ASSERT_TRUE(plainCount && fastCount);
  EXPECT_EQ(fastCount->params, plainCount->params);
  // The expected text is the plain query with the table name swapped, which pins that nothing else
  // in the count changes. The alias ip stays, so the rest of the query fits both tables.
  QString expected = plainCount->sql;
  expected.replace(QStringLiteral("FROM inventory_parts ip\n"), QStringLiteral("FROM catalog_part_colors ip\n"));
  EXPECT_EQ(fastCount->sql, expected);

  const auto fastFetch = IdentifyPieceQueryBuilder::fetchQuery(criteria, {1}, 50, derived);
  ASSERT_TRUE(fastFetch);
  // LIMIT 1 without an order may return whichever row the database meets first; ordering by rowid
  // makes the chosen image repeatable.
  EXPECT_TRUE(fastFetch->sql.contains(QStringLiteral("ORDER BY ip2.rowid LIMIT 1")));
  // The part number comes last as a tie-breaker, so rows with equal use and name keep a fixed
  // order.
  EXPECT_TRUE(fastFetch->sql.endsWith(
      QStringLiteral("ORDER BY ranked.printed, ranked.uses DESC, ranked.name ASC, ranked.part_num ASC")));
  // The limit is no longer at the end of the text, but it is still the last parameter.
  EXPECT_EQ(fastFetch->params.last(), IdentifyPieceBindParam(50));
}

TEST(IdentifyPieceQueryBuilder, SinglePassPutsConditionsOnThePartsBeforeTheSubSelects) {
  IdentifyPieceCriteria criteria;
  criteria.colorGroups = {ColorGroup::blue};
  criteria.requireTransparent = false;
  criteria.requireStudsOnBottom = true;
  criteria.nameSearchTerm = QStringLiteral("slope");
  // Adds an image table and a final flag to the sources of the previous test; together with a
  // condition on the parts table this gives the single-pass form.
  IdentifyPieceSources sources{QStringLiteral("catalog_part_colors"), true, QStringLiteral("catalog_part_images"),
                               true};
  const auto count = IdentifyPieceQueryBuilder::countQuery(criteria, {1, 2}, sources);
  ASSERT_TRUE(count);
  // Tests on the part's own name come first, and the colour and transparency sub-selects last, the
  // reverse of the INTERSECT form, where colours lead. Each condition has its own parentheses, so
  // an OR inside one cannot spill into the next.
  EXPECT_EQ(count->sql,
            QStringLiteral("SELECT COUNT(*) FROM (WITH found AS MATERIALIZED (SELECT p.part_num FROM parts p\n"
                           "WHERE (p.name LIKE ? ESCAPE '\\')\n"
                           "  AND ((p.name LIKE ? ESCAPE '\\' OR ((instr(p.name, '''') > 0 OR instr(p.name, "
                           "'\u2019') > 0) AND replace(replace(p.name, '''', ''), '\u2019', '') LIKE ? ESCAPE '\\')))\n"
                           "  AND (p.part_num IN (SELECT DISTINCT ip.part_num\nFROM catalog_part_colors ip\n"
                           "WHERE ip.color_id IN (?,?)))\n"
                           "  AND (p.part_num NOT IN (\n    SELECT ip2.part_num FROM catalog_part_colors ip2\n"
                           "    WHERE ip2.color_id IN (SELECT id FROM colors WHERE is_trans = 1)\n)))\n"
                           "SELECT part_num FROM found\n)"));
  // The colour ids 1 and 2 come after the name patterns here, because their placeholders have
  // moved to the end.
  const QList<IdentifyPieceBindParam> params{QStringLiteral("%inverted%"), QStringLiteral("%slope%"),
                                             QStringLiteral("%slope%"), 1, 2};
  EXPECT_EQ(count->params, params);

  const auto fetch = IdentifyPieceQueryBuilder::fetchQuery(criteria, {1, 2}, 30, sources);
  ASSERT_TRUE(fetch);
  EXPECT_TRUE(fetch->sql.contains(
      QStringLiteral("(SELECT img.img_url FROM catalog_part_images img WHERE img.part_num = ranked.part_num)")));
  // The fetch reuses the parameters of the count and appends the limit.
  EXPECT_EQ(fetch->params, params + QList<IdentifyPieceBindParam>{30});

  // Without a criterion on the parts table the intersection stays: its count
  // includes part numbers that the parts table lacks.
  IdentifyPieceCriteria colourOnly;
  colourOnly.colorGroups = {ColorGroup::blue};
  colourOnly.requireTransparent = true;
  const auto colours = IdentifyPieceQueryBuilder::countQuery(colourOnly, {1}, sources);
  ASSERT_TRUE(colours);
  EXPECT_TRUE(colours->sql.contains(QStringLiteral("\nINTERSECT\n")));
}

// The dimension filter drops rows after the query has run, so more rows are fetched than are
// wanted. 200 becomes 1600, 625 reaches the cap exactly, and 700 would give 5600 and is cut to
// 5000.
TEST(IdentifyPieceQueryBuilder, WidenedLimitIsEightTimesUpTo5000) {
  EXPECT_EQ(IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(200), 1600);
  EXPECT_EQ(IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(625), 5000);
  EXPECT_EQ(IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(700), 5000);
  EXPECT_EQ(IdentifyPieceQueryBuilder::widenedLimitForDimensionFilter(0), 0);
}

TEST(IdentifyPieceDimensionFilter, KeepsMatchingRowsInOrderUpToTheLimit) {
  // A row without axes stands for a part whose dimensions are unknown, which differs from having
  // an empty list.
  auto row = [](const char* part, std::optional<QList<qint64>> axes) {
    IdentifyPieceResult result;
    result.partNum = QString::fromLatin1(part);
    if (axes) result.dimensions = PartDimensions{*axes};
    return result;
  };
  const QList<IdentifyPieceResult> rows{row("a", QList<qint64>{4, 2}), row("b", std::nullopt),
                                        row("c", QList<qint64>{2, 4, 3}), row("d", QList<qint64>{2, 4}),
                                        row("e", QList<qint64>{1, 1})};
  auto ids = [](const QList<IdentifyPieceResult>& list) {
    QStringList out;
    for (const auto& r : list) out << r.partNum;
    return out.join(QLatin1Char(','));
  };
  // No wanted sizes means no filtering: the first three rows pass, including b without dimensions.
  EXPECT_EQ(ids(IdentifyPieceDimensionFilter::apply(rows, {}, false, 3)), QStringLiteral("a,b,c"));
  // Sizes match in either order, so 4 by 2 passes, and a further measure is allowed, so c with 2,
  // 4 and 3 passes too. The exact form below refuses c for its third measure.
  EXPECT_EQ(ids(IdentifyPieceDimensionFilter::apply(rows, {2, 4}, false, 200)), QStringLiteral("a,c,d"));
  EXPECT_EQ(ids(IdentifyPieceDimensionFilter::apply(rows, {2, 4}, true, 200)), QStringLiteral("a,d"));
  // The limit counts the rows kept, not the rows examined: c is the third row but the second
  // match.
  EXPECT_EQ(ids(IdentifyPieceDimensionFilter::apply(rows, {2, 4}, false, 2)), QStringLiteral("a,c"));
}

}  // namespace

namespace {

// A brick or plate named by two measures is one high; other shapes and three-measure names are
// read as written.
TEST(IdentifyPieceDimensionFilter, AThirdSizeOfOneKeepsBricksAndPlatesOfTwoMeasures) {
  // The axes are given by hand and not read from the name, so name and axes must be kept in step
  // when adding rows. The name matters because it separates bricks and plates from tiles.
  auto row = [](const char* part, const char* name, QList<qint64> axes) {
    IdentifyPieceResult result;
    result.partNum = QString::fromLatin1(part);
    result.name = QString::fromLatin1(name);
    result.dimensions = PartDimensions{std::move(axes)};
    return result;
  };
  const QList<IdentifyPieceResult> rows{row("3001", "Brick 2 x 4", {2, 4}), row("3020", "Plate 2 x 4", {2, 4}),
                                        row("87079", "Tile 2 x 4", {2, 4}), row("3010", "Brick 1 x 4 x 3", {1, 4, 3}),
                                        row("2456", "Brick 2 x 6", {2, 6}), row("x", "Brick 2 x 4 x 1", {2, 4, 1})};
  // For 2, 4, 1 the brick and the plate gain an implied third size of one, the tile does not, and
  // x has it written out. The implied size does not count against an exact 2, 4, which still drops
  // x. It does not help a search for 1, 4 either, so 3001 stays out there.
  const struct {
    QList<qint64> axes;
    bool exact;
    const char* kept;
  } cases[] = {
      {{2, 4, 1}, false, "3001,3020,x"}, {{4, 1, 2}, true, "3001,3020,x"},
      {{2, 4}, true, "3001,3020,87079"}, {{2, 4, 3}, false, ""},
      {{1, 4}, false, "3010,x"},
  };
  for (const auto& c : cases) {
    QStringList kept;
    for (const auto& r : IdentifyPieceDimensionFilter::apply(rows, c.axes, c.exact, 200)) kept << r.partNum;
    EXPECT_EQ(kept.join(u','), QString::fromLatin1(c.kept)) << kept.join(u',').toStdString();
  }
}

// Each word of the name is a condition of its own, a plural also its singular; a size is looked
// for in each spelling and order, each measure whole.
TEST(IdentifyPieceQueryBuilder, NameWordsAreMatchedEachAndSizesInEverySpelling) {
  IdentifyPieceCriteria criteria;
  // The spaces at the ends are trimmed, and the space inside separates two conditions: a plural
  // word and a size.
  criteria.nameSearchTerm = QStringLiteral(" slopes 2x1 ");
  const std::optional<IdentifyPieceQuery> query = IdentifyPieceQueryBuilder::countQuery(criteria, {});
  ASSERT_TRUE(query);
  // Each alternative gives a plain LIKE first, then the test it leaves to the names it matched.
  const QList<IdentifyPieceBindParam> params{QStringLiteral("%slopes%"),
                                             QStringLiteral("%slopes%"),
                                             QStringLiteral("%slope%"),
                                             QStringLiteral("%slope%"),
                                             QStringLiteral("%2 x 1%"),
                                             QStringLiteral("*[^0-9/]2 x 1[^0-9/]*"),
                                             QStringLiteral("%2x1%"),
                                             QStringLiteral("*[^0-9/]2x1[^0-9/]*"),
                                             QStringLiteral("%2\u00D71%"),
                                             QStringLiteral("*[^0-9/]2\u00D71[^0-9/]*"),
                                             QStringLiteral("%1 x 2%"),
                                             QStringLiteral("*[^0-9/]1 x 2[^0-9/]*"),
                                             QStringLiteral("%1x2%"),
                                             QStringLiteral("*[^0-9/]1x2[^0-9/]*"),
                                             QStringLiteral("%1\u00D72%"),
                                             QStringLiteral("*[^0-9/]1\u00D72[^0-9/]*")};
  // The word gives four patterns: plural and singular, each for the plain name and the name
  // without apostrophes. The size gives twelve: two orders by three separators, each with a LIKE
  // and a stricter test. The stricter one wants a character other than a digit or slash on both
  // sides, so "12 x 1" and "2 x 16" are not taken for 2 x 1.
  EXPECT_EQ(query->params, params);
}

}  // namespace
