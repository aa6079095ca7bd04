/*
 * Covers the choices offered when identifying a piece or set: piece-count buckets,
 * yes/no/don't-know answers, colour groups and shapes. Buckets are toggled as one run of
 * neighbours, and that run is then turned into a single minimum and maximum. The remaining tests
 * check the raw numbers, the displayed labels, and how an answer becomes a criterion or a shape a
 * number of dimension fields.
 */
#include "Identify/IdentifyLabels.h"
#include "Identify/IdentifyPieceBucket.h"
#include "Identify/IdentifyTriState.h"

#include "QtPrinters.h"
#include "ScopedDefaultLocale.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

using B = IdentifyPieceBucket;

TEST(IdentifyPieceBucket, TogglingKeepsOneUnbrokenRun) {
  // The result has to stay a run without gaps because pieceRange reduces it to two bounds, which
  // could not express a hole in the middle.
  const struct {
    QSet<B> before;
    B tapped;
    QSet<B> after;
  } cases[] = {
      {{}, B::from100to500, {B::from100to500}},
      {{B::from100to500}, B::from500to1000, {B::from100to500, B::from500to1000}},
      // a distant bucket would leave a gap: only it stays
      {{B::from100to500, B::from500to1000}, B::over2000, {B::over2000}},
      // removing the middle of a run would split it
      {{B::under100, B::from100to500, B::from500to1000}, B::from100to500, {B::from100to500}},
      // removing an end shortens the run
      {{B::from100to500, B::from500to1000}, B::from100to500, {B::from500to1000}},
      {{B::under100, B::from100to500, B::from500to1000}, B::from500to1000, {B::under100, B::from100to500}},
      {{B::from500to1000}, B::from500to1000, {}},
      {{B::from1000to2000}, B::under100, {B::under100}},
  };
  for (const auto& c : cases) {
    // The number in a failure message is the position of the tapped bucket, from 0 to 4.
    EXPECT_EQ(toggled(c.before, c.tapped), c.after) << "tapped " << static_cast<int>(c.tapped);
  }
}

TEST(IdentifyPieceBucket, SelectionCoversInclusiveBoundsOfItsEnds) {
  // The minimum comes from the lowest bucket and the maximum from the highest: 100 to 500 together
  // with 500 to 1000 gives 100 and 999, since 1000 already belongs to the next bucket. The top
  // bucket has no maximum, and an empty selection has neither bound.
  const struct {
    QSet<B> buckets;
    PieceRange range;
  } cases[] = {
      {{}, {std::nullopt, std::nullopt}},
      {{B::under100}, {0, 99}},  // 0 is a minimum, not "no minimum"
      {{B::from100to500, B::from500to1000}, {100, 999}},
      {{B::from1000to2000, B::over2000}, {1000, std::nullopt}},
      {{B::under100, B::from100to500, B::from500to1000, B::from1000to2000, B::over2000}, {0, std::nullopt}},
  };
  for (const auto& c : cases) {
    const PieceRange range = pieceRange(c.buckets);
    EXPECT_EQ(range.minPieces, c.range.minPieces);
    EXPECT_EQ(range.maxPieces, c.range.maxPieces);
  }
}

TEST(IdentifyPieceBucket, RawValuesAreThePositionsAndNothingOutside) {
  EXPECT_EQ(allIdentifyPieceBuckets(),
            (QList<B>{B::under100, B::from100to500, B::from500to1000, B::from1000to2000, B::over2000}));
  // The raw number doubles as the index into the list, so reordering the buckets would change the
  // meaning of raw numbers.
  for (int raw = 0; raw < 5; ++raw) EXPECT_EQ(identifyPieceBucketFromRaw(raw), allIdentifyPieceBuckets().at(raw));
  EXPECT_EQ(identifyPieceBucketFromRaw(-1), std::nullopt);
  EXPECT_EQ(identifyPieceBucketFromRaw(5), std::nullopt);
  // There are three states, numbered from 0, so 3 is the first number outside.
  EXPECT_EQ(identifyTriStateFromRaw(3), std::nullopt);
  EXPECT_EQ(identifyTriStateFromRaw(-1), std::nullopt);
  EXPECT_EQ(allIdentifyTriStates(),
            (QList<IdentifyTriState>{IdentifyTriState::dontKnow, IdentifyTriState::yes, IdentifyTriState::no}));
}

// The bounds are piece counts: they group their digits as every count does.
TEST(IdentifyOptions, LabelsNameInclusiveBoundsAndDontKnowHasNone) {
  // Digit grouping follows the default locale, so it is set to US English before "1,000" and
  // "1,999" can be expected.
  const test::ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(label(B::from100to500), formatPlaceholders(localized("identify.range.between %lld %lld"), {100, 499}));
  // The line above builds its expectation from the same pattern as the label; this one checks
  // independently that the number really appears.
  EXPECT_TRUE(label(B::from100to500).contains("499"));
  EXPECT_TRUE(label(B::from1000to2000).contains("1,000")) << label(B::from1000to2000).toStdString();
  EXPECT_TRUE(label(B::from1000to2000).contains("1,999")) << label(B::from1000to2000).toStdString();
  // This label names 100, the count it stays below, while its range ends at 99.
  EXPECT_TRUE(label(B::under100).contains("100"));
  EXPECT_TRUE(label(B::over2000).contains("2,000")) << label(B::over2000).toStdString();
  EXPECT_EQ(label(IdentifyTriState::dontKnow), QString());
  EXPECT_NE(label(IdentifyTriState::yes), label(IdentifyTriState::no));
}

TEST(IdentifyOptions, EveryColourGroupAndShapeHasItsOwnText) {
  for (ColorGroup group : allCases<ColorGroup>()) {
    // The key is rebuilt from the raw value; a label equal to it means that no text was found.
    EXPECT_NE(identifyLabel(group), "identify.color." + rawValue(group))
        << "no text for " << rawValue(group).toStdString();
  }
  for (ShapeFamily shape : allCases<ShapeFamily>()) {
    EXPECT_NE(identifyLabel(shape), "identifyPiece.shape." + rawValue(shape))
        << "no text for " << rawValue(shape).toStdString();
  }
}

TEST(IdentifyOptions, CriterionValuesAndAxisCounts) {
  // Don't know gives no value and so sets no condition, whereas no gives false, which is a
  // condition of its own.
  EXPECT_EQ(criterionValue(IdentifyTriState::dontKnow), std::nullopt);
  EXPECT_EQ(criterionValue(IdentifyTriState::yes), true);
  EXPECT_EQ(criterionValue(IdentifyTriState::no), false);
  // With no shape chosen three measures can be entered; a plate or tile needs two, and technic
  // pieces none.
  EXPECT_EQ(dimensionAxisCount(std::optional<ShapeFamily>()), 3);
  EXPECT_EQ(dimensionAxisCount(std::optional(ShapeFamily::plateOrTile)), 2);
  EXPECT_EQ(dimensionAxisCount(std::optional(ShapeFamily::technic)), 0);
}

}  // namespace
