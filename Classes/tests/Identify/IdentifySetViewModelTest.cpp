/*
 * Runs IdentifySetViewModel against a small catalog and checks what it publishes, and when. A
 * typical test builds a model on a catalog source, changes its criteria, waits in settle() until
 * isLoading() is false, and then reads candidates() and candidateCount(). Toggles and part filters
 * start a query themselves, while the year, sticker and animal setters wait for refresh() or the
 * next change that queries. The tests about late answers take a GatedCatalogSource instead, which
 * holds the first query until releaseAndFinish(), so that the model can be changed, reset or
 * destroyed while it is under way.
 */
#include "EventuallyAssertions.h"
#include "Identify/GatedCatalogSource.h"
#include "Identify/IdentifyViewModelTest.h"
#include "TimeBounds.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"

#include <QSignalSpy>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using PartFilter = RebrickableCatalog::IdentifyPartFilter;
using Kind = RebrickableCatalog::IdentifyPartFilter::KindCase;
using B = IdentifyPieceBucket;

// The text serves both as the kind's value and as the part's name. The quantity is set afterwards
// because it is no part of a filter's identity: two filters from here that differ only in
// minQuantity are equal to the model.
PartFilter filter(Kind kind, const char* text, int minQuantity = 1) {
  PartFilter result({kind, QString::fromUtf8(text)}, QString::fromUtf8(text), {});
  result.minQuantity = minQuantity;
  return result;
}

class IdentifySetViewModelTest : public IdentifyViewModelTest<IdentifySetViewModel> {};

// The lists are compared in order, so a case fails on a wrong ranking as well as on a wrong match.
TEST_F(IdentifySetViewModelTest, CriteriaGiveTheMatchingSets) {
  const struct {
    const char* label;
    std::function<void(IdentifySetViewModel&)> apply;
    QStringList expected;
  } cases[] = {
      {"red", [](auto& m) { m.toggleColorGroup(ColorGroup::red); }, {"6000-1", "6003-1", "6002-1"}},
      {"red toggled twice then yellow",
       [](auto& m) {
         // The two toggles cancel out, so yellow alone counts. 6000-1 is in the red and the yellow
         // result; it is the absence of 6003-1 and 6002-1 that shows red is off.
         m.toggleColorGroup(ColorGroup::red);
         m.toggleColorGroup(ColorGroup::red);
         m.toggleColorGroup(ColorGroup::yellow);
       },
       {"6008-1", "6001-1", "6000-1"}},
      // Those that fit, then those a quarter of the range outside it.
      {"100 to 499 pieces",
       [](auto& m) { m.togglePieceBucket(B::from100to500); },
       {"6005-1", "6002-1", "6000-1", "6003-1", "6001-1", "2015-1", "6007-1", "6004-1", "6008-1", "6006-1", "0000-1"}},
      {"under 100 up to 499 pieces from 2010",
       [](auto& m) {
         // Neighbouring buckets join into one range, here from nothing up to 499. The year then
         // needs refresh(), or the last query to run would be the one without it.
         m.togglePieceBucket(B::under100);
         m.togglePieceBucket(B::from100to500);
         m.setMinYear(2010);
         m.refresh();
       },
       {"6005-1", "6000-1", "6003-1", "6001-1", "6007-1", "6006-1"}},
      {"2000 pieces or more", [](auto& m) { m.togglePieceBucket(B::over2000); }, {"10179-1"}},
      {"stickers no",
       [](auto& m) {
         m.setStickers(IdentifyTriState::no);
         m.refresh();
       },
       {"6005-1", "6001-1", "6007-1", "6003-1", "6004-1", "6008-1", "6002-1"}},
      {"animals",
       [](auto& m) {
         m.setAnimals(IdentifyTriState::yes);
         m.refresh();
       },
       {"6002-1"}},
      {"minifigure after no minifigures",
       [](auto& m) {
         // A minimum of 0 asks for sets without minifigures, which no set holding this figure can
         // meet. Adding the filter has to lift the 0, or the result would be empty.
         m.setMinMinifigCount(0);
         m.addPartFilter(filter(Kind::specificMinifig, "fig-000001"));
       },
       {"6005-1", "6000-1"}},
      {"minifigure quantity clamped to 1",
       [](auto& m) {
         const PartFilter fig = filter(Kind::specificMinifig, "fig-000001");
         m.addPartFilter(fig);
         // The 3 goes in first so that the 0 has something to replace: were the 0 ignored instead
         // of raised to 1, the filter would still ask for three figures.
         m.setMinQuantity(3, fig);
         m.setMinQuantity(0, fig);
       },
       {"6005-1", "6000-1"}},
      {"part removed again",
       [](auto& m) {
         m.toggleColorGroup(ColorGroup::red);
         const PartFilter brick = filter(Kind::specific, "3001", 13);
         m.addPartFilter(brick);
         // With the filter gone the result must equal that of the first case, red alone.
         m.removePartFilter(brick);
       },
       {"6000-1", "6003-1", "6002-1"}},
  };
  for (const auto& c : cases) {
    // A new model for each case, so no criterion carries over into the next.
    IdentifySetViewModel model(source());
    c.apply(model);
    settle(model);
    EXPECT_EQ(ids(model.candidates()), c.expected) << c.label;
    // The two sizes agree here because no case finds more than the hundred candidates a model
    // keeps.
    EXPECT_EQ(model.candidateCount(), c.expected.size()) << c.label;
  }
}

TEST_F(IdentifySetViewModelTest, QuantitiesAreClampedAndOnlyAChangeRequeries) {
  IdentifySetViewModel model(source());
  const PartFilter brick = filter(Kind::specific, "3001");
  model.addPartFilter(brick);
  settle(model);
  // Made after the first query has settled, so the signals from adding the filter are not counted.
  QSignalSpy criteria(&model, &IdentifySetViewModel::criteriaChanged);
  QSignalSpy loading(&model, &IdentifySetViewModel::loadingChanged);

  // The cases build on each other, starting from a stored 1. 0 and -5 are raised to 1, which is no
  // change; 25 is lowered to 20, which is one; 20 again is none; 13 is one. Reordering them
  // changes the last column.
  const struct {
    int quantity;
    int stored;
    bool requeries;
  } cases[] = {{0, 1, false}, {-5, 1, false}, {25, 20, true}, {20, 20, false}, {13, 13, true}};
  for (const auto& c : cases) {
    criteria.clear();
    loading.clear();
    model.setMinQuantity(c.quantity, filter(Kind::specific, "3001", 7));  // found whatever its quantity
    EXPECT_EQ(model.partFilters().at(0).minQuantity, c.stored) << c.quantity;
    // Read before any event is processed: a change has to raise the loading flag within the call
    // itself.
    EXPECT_EQ(model.isLoading(), c.requeries) << c.quantity;
    settle(model);
    EXPECT_EQ(criteria.size(), c.requeries ? 1 : 0) << c.quantity;
  }
  EXPECT_EQ(ids(model.candidates()), QStringList{"6000-1"});  // 13 or more of 3001

  // A quantity for a filter the model does not hold is dropped; it neither adds the filter nor
  // starts a query.
  model.setMinQuantity(5, filter(Kind::specific, "3003"));
  EXPECT_FALSE(model.isLoading());
  EXPECT_EQ(model.partFilters().size(), 1);
}

TEST_F(IdentifySetViewModelTest, AddingAnEqualFilterChangesNothing) {
  IdentifySetViewModel model(source());
  model.addPartFilter(filter(Kind::specific, "3001"));
  settle(model);
  QSignalSpy criteria(&model, &IdentifySetViewModel::criteriaChanged);
  // Equal to the stored filter despite the 9, so the call is ignored whole and the stored quantity
  // stays 1.
  model.addPartFilter(filter(Kind::specific, "3001", 9));
  EXPECT_FALSE(model.isLoading());
  EXPECT_EQ(criteria.size(), 0);
  ASSERT_EQ(model.partFilters().size(), 1);
  EXPECT_EQ(model.partFilters().at(0).minQuantity, 1);

  // Removing a filter that is not there still requeries.
  model.removePartFilter(filter(Kind::specific, "3003"));
  EXPECT_TRUE(model.isLoading());
  settle(model);
}

TEST_F(IdentifySetViewModelTest, OnlyAMinifigureFilterLiftsNoMinifigures) {
  IdentifySetViewModel model(source());
  model.setMinMinifigCount(0);
  // A brick does not contradict "no minifigures", so the 0 stays; the figure search term two lines
  // on does.
  model.addPartFilter(filter(Kind::specific, "3001"));
  EXPECT_EQ(model.minMinifigCount(), 0);
  model.addPartFilter(filter(Kind::minifigSearchTerm, "bat"));
  EXPECT_EQ(model.minMinifigCount(), std::nullopt);
  // A minimum of 1 agrees with a figure filter, so adding another one leaves it as it is.
  model.setMinMinifigCount(1);
  model.addPartFilter(filter(Kind::specificMinifig, "fig-000001"));
  EXPECT_EQ(model.minMinifigCount(), 1);
  settle(model);
}

TEST_F(IdentifySetViewModelTest, CriteriaRecordFollowsTheAnswers) {
  IdentifySetViewModel model(source());
  model.setStickers(IdentifyTriState::no);
  model.setAnimals(IdentifyTriState::yes);
  // The two buckets touch at 2000 and join: the lower one gives the minimum of 1000, and the upper
  // one has no end, so maxPieces stays empty.
  model.togglePieceBucket(B::from1000to2000);
  model.togglePieceBucket(B::over2000);
  model.setMinYear(2000);
  model.setMaxYear(1990);  // kept as entered
  auto criteria = model.makeCriteria();
  EXPECT_EQ(criteria.requireStickers, false);
  EXPECT_EQ(criteria.requireAnimals, true);
  EXPECT_EQ(criteria.minPieces, 1000);
  EXPECT_EQ(criteria.maxPieces, std::nullopt);
  EXPECT_EQ(criteria.minYear, 2000);
  EXPECT_EQ(criteria.maxYear, 1990);
  // "Don't know" becomes an empty requirement, which differs from false: false asks for sets
  // without stickers.
  model.setStickers(IdentifyTriState::dontKnow);
  EXPECT_EQ(model.makeCriteria().requireStickers, std::nullopt);
  settle(model);
}

// The flag has to fall last, because whoever waits for it, as settle() does, reads the count and
// the candidates right after.
TEST_F(IdentifySetViewModelTest, CountPublishesBeforeCandidatesBeforeTheLoadingFlag) {
  IdentifySetViewModel model(source());
  QStringList order;
  QObject::connect(&model, &IdentifySetViewModel::candidateCountChanged, [&] { order << "count"; });
  QObject::connect(&model, &IdentifySetViewModel::candidatesChanged, [&] { order << "candidates"; });
  QObject::connect(&model, &IdentifySetViewModel::loadingChanged,
                   [&] { order << (model.isLoading() ? "loading" : "loaded"); });
  model.toggleColorGroup(ColorGroup::red);
  settle(model);
  EXPECT_EQ(order, (QStringList{"loading", "count", "candidates", "loaded"}));

  // Without criteria nothing runs: the results clear at once.
  order.clear();
  model.toggleColorGroup(ColorGroup::red);
  EXPECT_FALSE(model.isLoading());
  EXPECT_EQ(model.candidateCount(), std::nullopt);
  EXPECT_TRUE(model.candidates().isEmpty());
}

TEST_F(IdentifySetViewModelTest, AtMostOneHundredCandidatesShowBesideTheCount) {
  // A catalog of its own, since the test adds rows that would change the results of the tests
  // sharing the other one.
  CatalogFixture fixture(CatalogFixture::Options{.fullText = false, .queryTables = false});
  QStringList rows;
  // The number is padded to three digits, so the rows run from 9000-1 to 9099-1 and the 9100-1
  // added below is the hundred and first.
  for (int i = 0; i < 100; ++i)
    rows << QStringLiteral("('9%1-1', 'Bulk %1', 1980, 1, 10, NULL)").arg(i, 3, 10, QChar('0'));
  fixture.execute(QStringLiteral("INSERT INTO sets VALUES ") + rows.join(',') + ';');
  const auto catalog = fixture.open();
  IdentifySetViewModel model([catalog] { return catalog; });
  // The same year at both ends keeps the rest of the catalog out of the count.
  model.setMinYear(1980);
  model.setMaxYear(1980);
  model.refresh();
  settle(model);
  EXPECT_EQ(model.candidateCount(), 100);
  EXPECT_EQ(model.candidates().size(), 100);

  fixture.execute(QStringLiteral("INSERT INTO sets VALUES ('9100-1', 'Bulk 100', 1980, 1, 10, NULL);"));
  // The criteria are unchanged; refresh() must still query again to see the new row.
  model.refresh();
  settle(model);
  // More than a hundred: the first hundred show beside the count.
  EXPECT_EQ(model.candidateCount(), 101);
  EXPECT_EQ(model.candidates().size(), 100);

  model.setMinYear(1870);
  model.setMaxYear(1870);
  model.refresh();
  settle(model);
  EXPECT_EQ(model.candidateCount(), 0);  // a count, not "no criteria"
  EXPECT_TRUE(model.candidates().isEmpty());
}

TEST_F(IdentifySetViewModelTest, AnOvertakenQueryNeverPublishes) {
  GatedCatalogSource gated(catalogPointer());
  IdentifySetViewModel model(gated.source());
  model.toggleColorGroup(ColorGroup::red);
  // Without this wait the criteria could change before the first query had reached the catalog,
  // and nothing would be overtaken.
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  model.toggleColorGroup(ColorGroup::red);
  model.toggleColorGroup(ColorGroup::yellow);
  settle(model);
  ASSERT_EQ(ids(model.candidates()), (QStringList{"6008-1", "6001-1", "6000-1"}));

  // Made once the yellow result is in, so a signal counted here could only come from the held red
  // query.
  QSignalSpy candidates(&model, &IdentifySetViewModel::candidatesChanged);
  gated.releaseAndFinish();
  EXPECT_EQ(candidates.size(), 0);
  EXPECT_EQ(ids(model.candidates()), (QStringList{"6008-1", "6001-1", "6000-1"}));
  EXPECT_FALSE(model.isLoading());
}

TEST_F(IdentifySetViewModelTest, ResetDropsTheRunningQueryAndClearsEverything) {
  GatedCatalogSource gated(catalogPointer());
  IdentifySetViewModel model(gated.source());
  model.setStickers(IdentifyTriState::yes);
  model.setMinYear(2000);
  model.toggleColorGroup(ColorGroup::red);  // the one query, held
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  ASSERT_TRUE(model.isLoading());
  model.reset();
  EXPECT_FALSE(model.isLoading());
  EXPECT_FALSE(model.hasActiveCriteria());
  EXPECT_EQ(model.candidateCount(), std::nullopt);

  // The late answer must not bring back a count, which would show results for criteria that no
  // longer exist.
  gated.releaseAndFinish();
  EXPECT_EQ(model.candidateCount(), std::nullopt);
  EXPECT_TRUE(model.candidates().isEmpty());
  EXPECT_FALSE(model.isLoading());
}

TEST_F(IdentifySetViewModelTest, AQueryOutlivingItsModelTouchesNothing) {
  GatedCatalogSource gated(catalogPointer());
  auto model = std::make_unique<IdentifySetViewModel>(gated.source());
  model->toggleColorGroup(ColorGroup::red);
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  // Destroys the model while its query is still held by the gate.
  model = nullptr;
  gated.releaseAndFinish();  // the late answer finds no model; nothing to crash on
}

TEST_F(IdentifySetViewModelTest, WithoutACatalogTheSearchEndsWithoutMatches) {
  IdentifySetViewModel model([] { return std::shared_ptr<RebrickableCatalog>(); });
  model.toggleColorGroup(ColorGroup::red);
  settle(model);
  // Zero and not empty: the search did end, which has to stay distinct from having no criteria.
  EXPECT_EQ(model.candidateCount(), 0);
  EXPECT_TRUE(model.candidates().isEmpty());
}

}  // namespace
