/*
 * Checks how a set of criteria becomes a parts query and which answer ends up in candidates() and
 * candidateCount(). Toggling a colour, choosing another shape or changing the measures starts a
 * query by itself; after the name and the yes-or-no answers the tests call refresh(). Answers
 * arrive later, so they are read after settle(), or a query is held at a gate to see that its late
 * answer is dropped. Without criteria no query runs and the count is nullopt, which differs from
 * zero matches.
 */
#include "Identify/GatedCatalogSource.h"
#include "Identify/IdentifyViewModelTest.h"
#include "TimeBounds.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using T = IdentifyTriState;

class IdentifyPieceViewModelTest : public IdentifyViewModelTest<IdentifyPieceViewModel> {};

TEST_F(IdentifyPieceViewModelTest, CriteriaGiveTheMatchingParts) {
  const struct {
    const char* label;
    std::function<void(IdentifyPieceViewModel&)> apply;
    int count;
    QStringList expected;
  } cases[] = {
      {"red", [](auto& m) { m.toggleColorGroup(ColorGroup::red); }, 4, {"3003", "3001", "3024", "3039"}},
      {"red and transparent",
       [](auto& m) {
         // The toggle already starts a query for red alone, which has four matches. refresh() asks
         // again with the transparent answer included, and just that query's single part may be
         // left after settle().
         m.toggleColorGroup(ColorGroup::red);
         m.setTransparent(T::yes);
         m.refresh();
       },
       1,
       {"3024"}},
      {"red, named plate",
       [](auto& m) {
         m.toggleColorGroup(ColorGroup::red);
         m.setNameSearchTerm(" plate ");
         m.refresh();
       },
       1,
       {"3024"}},
      // measures are matched after the fetch; the count is what came back
      {"brick 4 x 2",
       [](auto& m) {
         // Given as 4 by 2, yet it finds the 2 x 4 brick 3001: the order of the measures does not
         // matter for a match.
         m.selectShape(ShapeFamily::brick);
         m.setDimensionAxes({4, 2});
       },
       1,
       {"3001"}},
      {"no studs on top",
       [](auto& m) {
         m.setStudsOnTop(T::no);
         m.refresh();
       },
       4,
       {"horse1", "x100", "sticker1", "973pr1"}},
  };
  for (const auto& c : cases) {
    IdentifyPieceViewModel model(source());
    c.apply(model);
    settle(model);
    EXPECT_EQ(ids(model.candidates()), c.expected) << c.label;
    EXPECT_EQ(model.candidateCount(), c.count) << c.label;
  }
}

TEST_F(IdentifyPieceViewModelTest, ShapeTrimsMeasuresAndClearsTheAnswerItGives) {
  const struct {
    std::optional<ShapeFamily> shape;
    QList<qint64> axes;
  } cases[] = {
      {ShapeFamily::plateOrTile, {2, 4}},
      {ShapeFamily::plant, {}},
      {ShapeFamily::brick, {2, 4, 1}},
  };
  for (const auto& c : cases) {
    IdentifyPieceViewModel model(source());
    model.setDimensionAxes({2, 4, 1});
    // The measures are cut to as many as the shape takes: two for plateOrTile, none for plant,
    // while brick keeps all three. This happens within the call, so it can be read before
    // settle().
    model.selectShape(c.shape);
    EXPECT_EQ(model.dimensionAxes(), c.axes);
    settle(model);
  }

  IdentifyPieceViewModel model(source());
  model.setDimensionAxes({2, 4, 1});
  model.selectShape(ShapeFamily::plateOrTile);
  model.selectShape(ShapeFamily::brick);
  EXPECT_EQ(model.dimensionAxes(), (QList<qint64>{2, 4}));  // dropped measures stay dropped

  model.setTechnic(T::yes);
  model.setCurved(T::no);
  // Round leaves the curved answer alone. The technic and curved shapes each settle their own
  // question, so just that answer goes back to dontKnow.
  model.selectShape(ShapeFamily::round);
  EXPECT_EQ(model.curved(), T::no);
  model.selectShape(ShapeFamily::technic);
  EXPECT_EQ(model.technic(), T::dontKnow);
  EXPECT_EQ(model.curved(), T::no);
  model.selectShape(ShapeFamily::curved);
  EXPECT_EQ(model.curved(), T::dontKnow);
  settle(model);

  // Attached after settle(), so the spy sees the repeated choice alone, which must neither signal
  // nor start a query.
  QSignalSpy criteria(&model, &IdentifyPieceViewModel::criteriaChanged);
  model.selectShape(ShapeFamily::curved);
  EXPECT_FALSE(model.isLoading());
  EXPECT_EQ(criteria.size(), 0);
}

TEST_F(IdentifyPieceViewModelTest, MeasuresKeepPositiveValuesInOrder) {
  IdentifyPieceViewModel model(source());
  model.setNameSearchTerm("plate");
  model.setDimensionAxes({0, 2, -1, 4});
  EXPECT_EQ(model.dimensionAxes(), (QList<qint64>{2, 4}));
  settle(model);
  // Equals what was kept once 0 and -1 were dropped, so no query starts. The reordered 4, 2 counts
  // as a change, even though matching ignores the order.
  model.setDimensionAxes({2, 4});
  EXPECT_FALSE(model.isLoading());
  model.setDimensionAxes({4, 2});
  EXPECT_TRUE(model.isLoading());
  settle(model);
}

TEST_F(IdentifyPieceViewModelTest, BlankNameAndExactFlagAloneAreNoCriteria) {
  IdentifyPieceViewModel model(source());
  model.toggleColorGroup(ColorGroup::red);
  settle(model);
  // There must be an answer first, or the empty state checked at the end would prove nothing.
  ASSERT_EQ(model.candidateCount(), 4);
  model.toggleColorGroup(ColorGroup::red);
  model.setNameSearchTerm(" \n\t ");
  model.setDimensionExactAxisCount(true);
  EXPECT_FALSE(model.hasActiveCriteria());
  model.refresh();
  EXPECT_FALSE(model.isLoading());
  EXPECT_EQ(model.candidateCount(), std::nullopt);
  EXPECT_TRUE(model.candidates().isEmpty());
}

// One limit: a counted list and one read by its measures both show the first hundred.
TEST_F(IdentifyPieceViewModelTest, CountingAndMeasuresBothShowTheFirstHundred) {
  CatalogFixture fixture(CatalogFixture::Options{.fullText = false, .queryTables = false});
  QStringList rows;
  for (int i = 0; i < 150; ++i) {
    // Rows w0 to w100 are gadgets, one more than the hundred shown, and w101 to w149 are widgets;
    // all 150 names carry 2 x 4.
    rows << QStringLiteral("('w%1', '%2 2 x 4', 11, 'Plastic')").arg(i).arg(i < 101 ? "Gadget" : "Widget");
  }
  fixture.execute(QStringLiteral("INSERT INTO parts VALUES ") + rows.join(',') + ';');
  const auto catalog = fixture.open();
  IdentifyPieceViewModel model([catalog] { return catalog; });

  model.setNameSearchTerm("gadget");
  model.refresh();
  settle(model);
  EXPECT_EQ(model.candidateCount(), 101);
  EXPECT_EQ(model.candidates().size(), 100);  // the first hundred show under the count

  // Measures are matched after the fetch, so this count stops at the limit and
  // moreThanCandidateCount() tells that there are others. The count by name above was the full
  // 101.
  model.setNameSearchTerm("");
  model.selectShape(ShapeFamily::brick);
  model.setDimensionAxes({2, 4});
  settle(model);
  EXPECT_EQ(model.candidateCount(), 100);  // of the 150 added and brick 3001
  EXPECT_TRUE(model.moreThanCandidateCount());
  EXPECT_EQ(model.candidates().size(), 100);
}

TEST_F(IdentifyPieceViewModelTest, ResetDropsTheRunningQueryAndClearsEverything) {
  GatedCatalogSource gated(catalogPointer());
  IdentifyPieceViewModel model(gated.source());
  model.setStudsOnSide(T::yes);
  model.setNameSearchTerm("brick");
  model.setDimensionExactAxisCount(true);
  model.setTechnic(T::no);
  model.toggleColorGroup(ColorGroup::red);  // the one query, held
  // The query must have reached the gate before reset(), or there would be no late answer to drop.
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  ASSERT_TRUE(model.isLoading());
  model.reset();
  EXPECT_FALSE(model.isLoading());
  EXPECT_FALSE(model.hasActiveCriteria());
  EXPECT_EQ(model.makeCriteria(), IdentifyPieceCriteria());

  gated.releaseAndFinish();
  EXPECT_EQ(model.candidateCount(), std::nullopt);
  EXPECT_TRUE(model.candidates().isEmpty());
  EXPECT_FALSE(model.isLoading());
}

TEST_F(IdentifyPieceViewModelTest, AnOvertakenQueryNeverPublishes) {
  GatedCatalogSource gated(catalogPointer());
  IdentifyPieceViewModel model(gated.source());
  model.toggleColorGroup(ColorGroup::red);
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  // The gate holds just the first query, so this one can settle while red still waits. The late
  // answer with its four parts must not replace 3024.
  model.setTransparent(T::yes);
  model.refresh();
  settle(model);
  ASSERT_EQ(ids(model.candidates()), QStringList{"3024"});
  gated.releaseAndFinish();
  EXPECT_EQ(ids(model.candidates()), QStringList{"3024"});
}

}  // namespace
