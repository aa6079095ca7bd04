/*
 * Drives the part and minifig search sheets with simulated typing and clicks, and checks what they
 * show and what they hand over. Each case builds a picker from onPick() and source(), opens it and
 * types through search(), which returns once the model has settled. A pick travels from the list
 * through the callback into picked_, so its size tells one pick from two or none. Once a search
 * has run, row 0 stands for the typed term itself and the catalog's matches follow from row 1.
 */
#include "FilterChip.h"
#include "Identify/IdentifyViewModelTest.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyMinifigPickerView.h"
#include "Views/Identify/IdentifyPartPickerView.h"
#include "Views/Shell/ContentUnavailableView.h"

#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using Filter = RebrickableCatalog::IdentifyPartFilter;
using FilterKind = Filter::KindCase;

class IdentifyPickerViewTest : public IdentifyViewModelTest<IdentifyPickerViewModel> {
 protected:
  // Types `text` and waits for the list.
  static void search(IdentifyPickerView& picker, const char* text) {
    // Key clicks add to what the field holds, so text left from an earlier search would become
    // part of the new one.
    picker.searchField()->clear();
    QTest::keyClicks(picker.searchField(), QString::fromUtf8(text));
    settle(*picker.model());
  }
  static void click(QListView* list, int row) {
    // visualRect() answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the list itself.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  // Grows by one with each call of the callback. The callback captures the fixture by pointer, so
  // a picker must not outlive it; here each is a local of its test.
  QList<Filter> picked_;
  IdentifyPickerView::OnPick onPick() {
    return [this](const Filter& filter) { picked_.append(filter); };
  }
};

TEST_F(IdentifyPickerViewTest, ClickingAPartHandsItOverOnceWithTheChosenColoursAndCloses) {
  IdentifyPartPickerView picker(onPick(), source());
  picker.open();
  EXPECT_EQ(picker.size(), QSize(480, 560));
  EXPECT_EQ(picker.shownContent(), picker.placeholderView());

  search(picker, "3001");
  ASSERT_EQ(picker.shownContent(), picker.listPage());
  EXPECT_FALSE(picker.emptyView()->isVisibleTo(&picker));
  ASSERT_EQ(picker.list()->model()->rowCount(), 2);  // the search term, then the one part
  EXPECT_EQ(picker.list()->model()->index(0, 0).data().toString(),
            localizedFormat("identify.picker.addSearchTerm %@", {"3001"}));
  // The colours are chosen after the search and must still travel with the row picked below, both
  // on the one filter.
  picker.colorChips()->chip(ColorGroup::red)->click();
  picker.colorChips()->chip(ColorGroup::black)->click();
  EXPECT_TRUE(picker.colorChips()->chip(ColorGroup::red)->isSelected());

  click(picker.list(), 1);
  ASSERT_EQ(picked_.size(), 1);
  EXPECT_EQ(picked_[0].kind, (Filter::Kind{FilterKind::specific, "3001"}));
  EXPECT_EQ(picked_[0].colorGroups, (QSet<ColorGroup>{ColorGroup::red, ColorGroup::black}));
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  picker.pickRow(0);  // a second click reaching the closed sheet
  EXPECT_EQ(picked_.size(), 1);
}

// The search-term row's magnifier stays in sight when the row is selected: drawn in the accent
// colour, it vanished into the selection, which is that colour too.
TEST_F(IdentifyPickerViewTest, TheSearchTermRowsMagnifierShowsOnItsSelection) {
  IdentifyPartPickerView picker(onPick(), source());
  picker.open();
  search(picker, "3001");
  QListView* list = picker.list();
  const QModelIndex term = list->model()->index(0, 0);
  list->selectionModel()->select(term, QItemSelectionModel::ClearAndSelect);
  const QRect row = list->visualRect(term);
  const QImage drawn = list->viewport()->grab(row).toImage();
  const QColor selection = list->palette().color(QPalette::Active, QPalette::Highlight);
  // Pixels in the plain selection colour contrast 1 to 1 and are not counted, so a magnifier
  // painted in that same colour would leave the count near zero.
  int marked = 0;
  // The magnifier's square, left of the texts.
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < std::min(drawn.width(), 70); ++x)
      marked += contrastRatio(drawn.pixelColor(x, y), selection) > 2.0;
  EXPECT_GT(marked, 20) << "pixels of the magnifier that stand out from the selection";
}

TEST_F(IdentifyPickerViewTest, DownAndReturnPickTheFirstCatalogRow) {
  IdentifyMinifigPickerView picker(onPick(), source());
  picker.open();
  search(picker, "batman");
  // Down typed in the field has to choose a row in the list, where Return then picks it. Row 0
  // would give a minifigSearchTerm filter, so the expected specificMinifig shows that Down passes
  // over the term row.
  QTest::keyClick(picker.searchField(), Qt::Key_Down);
  QTest::keyClick(picker.list(), Qt::Key_Return);
  ASSERT_EQ(picked_.size(), 1);
  EXPECT_EQ(picked_[0].kind, (Filter::Kind{FilterKind::specificMinifig, "fig-000002"}));
}

TEST_F(IdentifyPickerViewTest, WithoutMatchesTheSearchTermRowStandsAboveTheEmptyState) {
  IdentifyMinifigPickerView picker(onPick(), source());
  picker.open();
  EXPECT_EQ(picker.colorChips(), nullptr);
  // The padding is trimmed before the term is used: kind and partName both hold "nobody" below.
  search(picker, "  nobody ");
  ASSERT_EQ(picker.shownContent(), picker.listPage());
  EXPECT_TRUE(picker.emptyView()->isVisibleTo(&picker));
  EXPECT_EQ(picker.emptyView()->title(), localized("identify.minifigPicker.empty.title"));
  ASSERT_EQ(picker.list()->model()->rowCount(), 1);

  click(picker.list(), 0);
  ASSERT_EQ(picked_.size(), 1);
  EXPECT_EQ(picked_[0].kind, (Filter::Kind{FilterKind::minifigSearchTerm, "nobody"}));
  EXPECT_EQ(picked_[0].partName, "nobody");
  EXPECT_FALSE(picker.isVisible());
}

TEST_F(IdentifyPickerViewTest, ShorteningTheTextBringsBackThePlaceholder) {
  IdentifyMinifigPickerView picker(onPick(), source());
  picker.open();
  search(picker, "batman");
  ASSERT_EQ(picker.list()->model()->rowCount(), 3);
  // Five of the six letters go, leaving "b", which is too short to search. There is no settle()
  // here, so the placeholder must return and the rows must empty with the keystroke itself, not
  // with a later answer.
  QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
  QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
  QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
  QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
  QTest::keyClick(picker.searchField(), Qt::Key_Backspace);
  EXPECT_EQ(picker.shownContent(), picker.placeholderView());
  EXPECT_EQ(picker.placeholderView()->title(), localized("identify.minifigPicker.placeholder.title"));
  EXPECT_TRUE(picker.model()->rows().isEmpty());
}

TEST_F(IdentifyPickerViewTest, CancelEscapeAndReturnNeverPick) {
  const struct {
    const char* label;
    std::function<void(IdentifyPickerView&)> close;
  } cases[] = {
      {"cancel", [](auto& p) { p.template findChild<QPushButton*>("cancelButton")->click(); }},
      {"escape", [](auto& p) { QTest::keyClick(p.searchField(), Qt::Key_Escape); }},
  };
  // Each way out gets a fresh picker, because the first one is closed by then. picked_ is shared,
  // so the one check after the loop covers both.
  for (const auto& c : cases) {
    IdentifyPartPickerView picker(onPick(), source());
    picker.open();
    search(picker, "brick");
    QTest::keyClick(picker.searchField(), Qt::Key_Return);  // the field has no submit action
    EXPECT_TRUE(picker.isVisible()) << c.label;
    c.close(picker);
    EXPECT_FALSE(picker.isVisible()) << c.label;
    EXPECT_EQ(picker.result(), QDialog::Rejected) << c.label;
  }
  EXPECT_TRUE(picked_.isEmpty());
}

}  // namespace
