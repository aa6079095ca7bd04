/*
 * Gives a picker model some text, waits for its background search to settle, and checks the state,
 * the rows and the filters it then offers. The model gets its catalog by calling the source it was
 * built with, so a test changes the data, delays an answer or takes the catalog away by passing
 * another function. For searches that end late, a gated source holds the first call while the test
 * changes or deletes the model; opening the gate then delivers the stale answer, which must have
 * no effect.
 */
#include "Identify/GatedCatalogSource.h"
#include "Identify/IdentifyViewModelTest.h"
#include "TimeBounds.h"
#include "ViewModels/Identify/IdentifyPickerViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using Kind = IdentifyPickerViewModel::Kind;
using State = IdentifyPickerViewModel::State;
using FilterKind = RebrickableCatalog::IdentifyPartFilter::KindCase;

// Keeps the list's order, so comparisons check the order too. A part's id is its number, a dash
// and its colour: "3001-4" is part 3001 in colour 4, and "9999--1" has colour -1, for none.
QStringList rowIDs(const IdentifyPickerViewModel& model) {
  QStringList out;
  for (const auto& row : model.rows()) out << row.id;
  return out;
}

class IdentifyPickerViewModelTest : public IdentifyViewModelTest<IdentifyPickerViewModel> {};

// Spaces at the ends do not count: "  b \t" comes down to one character and stays at the
// placeholder, while " 3001 " searches for 3001.
TEST_F(IdentifyPickerViewModelTest, TextListsTheMatchingCatalogRows) {
  const struct {
    Kind kind;
    const char* text;
    State state;
    QStringList rows;
  } cases[] = {
      {Kind::parts, "", State::placeholder, {}},
      {Kind::parts, "b", State::placeholder, {}},
      {Kind::parts, "  b \t", State::placeholder, {}},
      // one character and a line break searches nothing, so it offers no search term either
      {Kind::parts, "b\n", State::placeholder, {}},
      // 3001 comes in three colours and two red pictures: one row, in its commonest colour
      {Kind::parts, " 3001 ", State::results, {"3001-4"}},
      // the most used part first; one no inventory holds is listed too, in no colour
      {Kind::parts, "brick", State::results, {"3003-4", "3001-4", "9999--1"}},
      // an element number lists its part alone
      {Kind::parts, "300121", State::results, {"3001-4"}},
      {Kind::parts, "zz", State::empty, {}},
      {Kind::minifigs, "batman", State::results, {"fig-000002", "fig-000003"}},
      {Kind::minifigs, "police", State::results, {"fig-000001"}},
      {Kind::minifigs, "nobody", State::empty, {}},
  };
  for (const auto& c : cases) {
    // A new model for each case, so no rows or state carry over from the case before.
    IdentifyPickerViewModel model(c.kind, source());
    model.setSearchText(QString::fromUtf8(c.text));
    settle(model);
    EXPECT_EQ(model.state(), c.state) << c.text;
    EXPECT_EQ(rowIDs(model), c.rows) << c.text;
  }
}

TEST_F(IdentifyPickerViewModelTest, PartRowsShowEachPartInItsCommonestColour) {
  IdentifyPickerViewModel model(Kind::parts, source());
  model.setSearchText("3001");
  settle(model);
  ASSERT_EQ(model.rows().size(), 1);
  const auto& row = model.rows().first();
  // Red is 3001's commonest colour; its row carries red's picture.
  EXPECT_EQ(row.id, "3001-4");
  EXPECT_EQ(row.number, "3001");
  EXPECT_EQ(row.name, "Brick 2 x 4");
  // The expected picture is asked of the catalog for part 3001 in colour 4, so it is tied to the
  // colour in the row's id.
  EXPECT_EQ(row.imgURL, catalog().partInColor("3001", 4)->imgURL);
  EXPECT_FALSE(model.isCut());
}

TEST_F(IdentifyPickerViewModelTest, TheLimitCountsPartsAndACutListSaysSo) {
  // Plate 1 x 1 with 120 pictures and 120 more plates: the first hundred parts are listed.
  CatalogFixture fixture(CatalogFixture::Options{.fullText = true, .queryTables = false});
  // Numbers 1 to 120 give as many inventory lines of one part in one colour, each with its own
  // picture. If the limit counted lines, they alone would pass it and the list would be cut;
  // counted as parts, "plate" still finds two.
  fixture.execute(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                     "INSERT INTO inventory_parts SELECT 3, '3024', 14, 1, 0, 'img/' || i || '.png' FROM n;"));
  const auto catalog = fixture.open();
  IdentifyPickerViewModel model(Kind::parts, [catalog] { return catalog; });
  model.setSearchText("plate");
  settle(model);
  EXPECT_EQ(rowIDs(model), (QStringList{"3024-14", "3020-0"}));
  EXPECT_FALSE(model.isCut());

  // Adds parts pl1 to pl120, so with the two from before 122 match and the list has to stop at the
  // limit. The full-text index is rebuilt because the new names could not be found by a search
  // until it has read them.
  fixture.execute(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                     "INSERT INTO parts SELECT 'pl' || i, 'Plate Extra ' || i, 14, 'Plastic' FROM n;"
                     "INSERT INTO parts_fts(parts_fts) VALUES ('rebuild');"));
  const auto grown = fixture.open();
  IdentifyPickerViewModel cut(Kind::parts, [grown] { return grown; });
  cut.setSearchText("plate");
  settle(cut);
  ASSERT_EQ(cut.rows().size(), IdentifyPickerViewModel::kResultLimit);
  // The part that inventories hold stays ahead of the added ones, which none holds.
  EXPECT_EQ(cut.rows().mid(0, 2).first().id, "3024-14");
  EXPECT_TRUE(cut.isCut());
}

TEST_F(IdentifyPickerViewModelTest, ChoicesGiveTheirFilters) {
  IdentifyPickerViewModel parts(Kind::parts, source());
  parts.setSearchText("  3001 ");
  settle(parts);
  parts.toggleColorGroup(ColorGroup::red);
  parts.toggleColorGroup(ColorGroup::blue);
  // The second toggle takes red out again, which leaves blue alone, though the row's own colour is
  // red.
  parts.toggleColorGroup(ColorGroup::red);
  IdentifyPickerViewModel figures(Kind::minifigs, source());
  figures.setSearchText(" batman ");
  settle(figures);
  ASSERT_FALSE(parts.rows().isEmpty());
  ASSERT_FALSE(figures.rows().isEmpty());

  // A chosen row gives a filter for that very part or minifigure, with its catalog name; the term
  // gives one for the trimmed text, which serves as its name as well. No chip is toggled for the
  // minifigures, so their groups are empty.
  const struct {
    const char* label;
    RebrickableCatalog::IdentifyPartFilter filter;
    FilterKind kind;
    QString text;
    QString name;
    QSet<ColorGroup> groups;
  } cases[] = {
      // the colour comes from the chips, never from the row's colour
      {"part row",
       parts.filterFor(parts.rows().first()),
       FilterKind::specific,
       "3001",
       "Brick 2 x 4",
       {ColorGroup::blue}},
      {"part term", parts.searchTermFilter(), FilterKind::searchTerm, "3001", "3001", {ColorGroup::blue}},
      {"minifigure row",
       figures.filterFor(figures.rows().first()),
       FilterKind::specificMinifig,
       "fig-000002",
       "Batman",
       {}},
      {"minifigure term", figures.searchTermFilter(), FilterKind::minifigSearchTerm, "batman", "batman", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.filter.kind.kind, c.kind) << c.label;
    EXPECT_EQ(c.filter.kind.text, c.text) << c.label;
    EXPECT_EQ(c.filter.partName, c.name) << c.label;
    EXPECT_EQ(c.filter.colorGroups, c.groups) << c.label;
    // No quantity was chosen, so each filter asks for at least one and sets no upper bound.
    EXPECT_EQ(c.filter.minQuantity, 1) << c.label;
    EXPECT_EQ(c.filter.maxQuantity, std::nullopt) << c.label;
  }
}

TEST_F(IdentifyPickerViewModelTest, ColourChipsNeitherSearchNorChangeTheRows) {
  IdentifyPickerViewModel model(Kind::parts, source());
  model.setSearchText("brick");
  settle(model);
  const QStringList before = rowIDs(model);
  // Watches from after the first search, so a single signal would mean that the chip had started
  // another.
  QSignalSpy loading(&model, &IdentifyPickerViewModel::loadingChanged);
  model.toggleColorGroup(ColorGroup::transparent);
  EXPECT_EQ(loading.size(), 0);
  EXPECT_EQ(rowIDs(model), before);
  EXPECT_EQ(model.colorGroups(), QSet<ColorGroup>{ColorGroup::transparent});
}

// The text is kept as typed, "brick " with its space, while the search and the filter use the
// trimmed form. That form has not changed, so nothing is loaded again.
TEST_F(IdentifyPickerViewModelTest, SpacesAtTheEndsStartNoNewSearch) {
  IdentifyPickerViewModel model(Kind::parts, source());
  model.setSearchText("brick");
  settle(model);
  QSignalSpy loading(&model, &IdentifyPickerViewModel::loadingChanged);
  model.setSearchText("brick ");
  EXPECT_EQ(loading.size(), 0);
  EXPECT_EQ(model.searchText(), "brick ");
  EXPECT_EQ(model.searchTermFilter().kind.text, "brick");
}

TEST_F(IdentifyPickerViewModelTest, AnOvertakenSearchNeverShowsItsRows) {
  // Should an assertion end the test early, this object's destructor still opens the gate, so no
  // search is left waiting.
  GatedCatalogSource gated(catalogPointer());
  IdentifyPickerViewModel model(Kind::parts, gated.source());
  model.setSearchText("brick");
  // The gate holds whichever call comes first. Without this wait the search for "plate" could get
  // there first and be the one held.
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  model.setSearchText("plate");
  settle(model);
  const QStringList plates = rowIDs(model);
  ASSERT_FALSE(plates.isEmpty());
  ASSERT_FALSE(plates.contains("3001-0"));

  // Set up once the plates are listed, so it counts only what the held search for "brick" causes
  // when it ends.
  QSignalSpy rows(&model, &IdentifyPickerViewModel::rowsChanged);
  gated.releaseAndFinish();
  EXPECT_EQ(rows.size(), 0);
  EXPECT_EQ(rowIDs(model), plates);
  EXPECT_EQ(model.state(), State::results);
}

TEST_F(IdentifyPickerViewModelTest, ShorteningTheTextDropsTheRunningSearch) {
  GatedCatalogSource gated(catalogPointer());
  IdentifyPickerViewModel model(Kind::minifigs, gated.source());
  model.setSearchText("batman");
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  ASSERT_EQ(model.state(), State::loading);
  // One character is too short to search. Loading must end at once, although the old search still
  // waits at the gate.
  model.setSearchText("b");
  EXPECT_FALSE(model.isLoading());
  EXPECT_EQ(model.state(), State::placeholder);
  // Delivers the answer for "batman", which must not bring back rows or the loading state.
  gated.releaseAndFinish();
  EXPECT_TRUE(model.rows().isEmpty());
  EXPECT_FALSE(model.isLoading());
}

// There is nothing to compare here: the test passes if the late answer is delivered without
// touching freed memory.
TEST_F(IdentifyPickerViewModelTest, ASearchEndingAfterThePickerClosedTouchesNothing) {
  GatedCatalogSource gated(catalogPointer());
  // On the heap, so that it can be deleted while its search is still held at the gate.
  auto* model = new IdentifyPickerViewModel(Kind::parts, gated.source());
  model->setSearchText("brick");
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  delete model;
  gated.releaseAndFinish();  // would write into the deleted model
}

// The source returns a null catalog. The search must still end, as empty and not stuck in loading,
// and the filter is made from the text alone.
TEST_F(IdentifyPickerViewModelTest, WithoutACatalogTheSearchTermStillWorks) {
  IdentifyPickerViewModel model(Kind::parts, [] { return std::shared_ptr<RebrickableCatalog>(); });
  model.setSearchText("brick");
  settle(model);
  EXPECT_EQ(model.state(), State::empty);
  EXPECT_EQ(model.searchTermFilter().kind.kind, FilterKind::searchTerm);
  EXPECT_EQ(model.searchTermFilter().kind.text, "brick");
}

}  // namespace
