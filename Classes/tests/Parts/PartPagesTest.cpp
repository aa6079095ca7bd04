/*
 * Runs the part pages against a test catalog: the handle that names a containers window, the page
 * of one part, the list of what holds that part, and the opening of such windows. A page gets a
 * CatalogSource and signals when its results are in, so the tests attach a QSignalSpy first, then
 * call show() and wait. The handle ties these together: the part page passes one to its callback,
 * the list is built from one, and SceneWindows finds or builds a window from its coded form. The
 * fixture's tests share one catalog, and the global ShellViews are put back after each of them.
 */
#include "BrickImage.h"
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "TimeBounds.h"
#include "ViewModels/Parts/PartContainersWindowHandle.h"
#include "Views/Identify/AdaptiveGridLayout.h"
#include "Views/Parts/CatalogPartDetailView.h"
#include "Views/Parts/PartContainersListView.h"
#include "Views/Parts/PartsPlaces.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowManager.h"
#include "support/WholeInColumn.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>

using namespace pellworth;
using Kind = PartContainersWindowHandle::Kind;

namespace {

// Has no picture address, so its coded form lacks that key; tests that need one set partImgURL on
// a copy.
PartContainersWindowHandle brickHandle(Kind kind = Kind::sets) {
  return {QStringLiteral("3001"), 4, QStringLiteral("Red"), QStringLiteral("Brick 2 x 4"), std::nullopt, kind};
}

// The id joins part number, colour id and kind, so the sets and minifigs of one part in one colour
// get two ids. Equality is stricter: two handles that differ only in their picture address are
// unequal.
TEST(PartContainersWindowHandleTest, IdentityEqualityAndCodedForm) {
  const PartContainersWindowHandle sets = brickHandle();
  EXPECT_EQ(sets.id(), QStringLiteral("3001-4-sets"));
  EXPECT_EQ(brickHandle(Kind::minifigs).id(), QStringLiteral("3001-4-minifigs"));
  PartContainersWindowHandle withImage = sets;
  withImage.partImgURL = QStringLiteral("http://127.0.0.1:9/3001.png");
  EXPECT_NE(sets, withImage);

  // An unset picture address is left out of the map instead of being stored as an empty value, and
  // decoding takes the missing key as unset again.
  const QVariantMap coded = sets.encoded();
  EXPECT_FALSE(coded.contains(QStringLiteral("partImgURL")));
  EXPECT_EQ(PartContainersWindowHandle::decoded(coded), sets);
  // Through JSON (how a window is keyed and restored) and back.
  const QVariantMap viaJSON =
      QJsonDocument::fromJson(QJsonDocument(QJsonObject::fromVariantMap(withImage.encoded())).toJson())
          .toVariant()
          .toMap();
  // JSON has one number type, so the colour id may come back as another QVariant type than the int
  // that went in. Decoding has to accept that and still give an equal handle.
  EXPECT_EQ(PartContainersWindowHandle::decoded(viaJSON), withImage);
}

TEST(PartContainersWindowHandleTest, UnreadableFormsDecodeToNothing) {
  const QVariantMap good = brickHandle().encoded();
  struct Case {
    const char* key;
    QVariant value;  // invalid: the key is removed
  };
  // One fault a case: an unknown kind, a missing kind, a number given as text, a fraction, a
  // missing part number, and a picture address that is no text. The address may be absent, but
  // with a wrong type it makes the whole handle unreadable instead of being dropped.
  const QList<Case> cases{{"kind", QStringLiteral("bricks")},
                          {"kind", QVariant()},
                          {"colorID", QStringLiteral("4")},
                          {"colorID", 4.5},
                          {"partNum", QVariant()},
                          {"partImgURL", 7}};
  for (const Case& item : cases) {
    // A fresh copy of the good map, so that the faults of earlier cases don't add up and hide
    // which one was refused.
    QVariantMap map = good;
    if (item.value.isValid())
      map.insert(QString::fromLatin1(item.key), item.value);
    else
      map.remove(QString::fromLatin1(item.key));
    EXPECT_FALSE(PartContainersWindowHandle::decoded(map)) << item.key;
  }
  QVariantMap extra = good;
  // An unknown key is ignored, unlike a known key with a bad value.
  extra.insert(QStringLiteral("other"), 1);
  EXPECT_TRUE(PartContainersWindowHandle::decoded(extra));
}

// Holds what the page tests share. The catalog fixture is made once for the suite; the flag, the
// saved ShellViews and the WindowManager are new for each test, so a window opened by one test is
// not found by the next.
class PartPagesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }
  void SetUp() override { saved_ = ShellViews::shared(); }
  void TearDown() override {
    // A test may install a factory that captures its own locals by reference. Those are gone by
    // now, so the factory must not stay in the shared object.
    ShellViews::shared() = saved_;
    for (QWidget* window : windows_.windows(WindowGroup::kPartContainers)) delete window;
  }
  CatalogSource source() {
    // The flag is read when the source is called, not when it is made, so a test can take the
    // catalog away at any time before a load. The lambda holds `this`: views using it must not
    // outlive the fixture object, which holds for views that are locals of a test body.
    return [this] { return withCatalog_ ? catalogFixture_->open() : nullptr; };
  }
  static RebrickableCatalog::CatalogBrowsePartResult part(const QString& partNum, int colorID) {
    RebrickableCatalog::CatalogBrowsePartResult result;
    result.partNum = partNum;
    result.name = QStringLiteral("Some part");
    result.colorID = colorID;
    result.colorName = QStringLiteral("Some colour");
    // Deliberately unreadable as a colour, so the pages built from this part also run with a hex
    // text they can't parse.
    result.colorHex = QStringLiteral("not hex");
    result.imgURL = QStringLiteral("http://127.0.0.1:9/p.png");
    return result;
  }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  bool withCatalog_ = true;
  ShellViews saved_;
  WindowManager windows_;
};

TEST_F(PartPagesTest, ThePartPageLoadsColoursAndCountsAndOpensTheContainersOfItsKind) {
  std::optional<PartContainersWindowHandle> opened;
  CatalogPartDetailView page(part(QStringLiteral("973pr1"), 1), source(),
                             [&](const PartContainersWindowHandle& handle) { opened = handle; });
  // Checked before show(): no colours and no total may be reported while nothing has been loaded.
  EXPECT_FALSE(page.colorsLoaded());
  EXPECT_FALSE(page.containingSetsTotal());
  QSignalSpy loaded(&page, &CatalogPartDetailView::detailsLoaded);
  page.show();
  ASSERT_TRUE(loaded.wait(test::timeBound(5000)));
  QList<int> colours;
  for (const auto& colour : page.availableColors()) colours.append(colour.id);
  EXPECT_TRUE(colours.contains(1) && colours.contains(0));
  // The total is optional; value_or(0) makes a total that was never filled in fail here just as a
  // zero does.
  EXPECT_GE(page.containingMinifigsTotal().value_or(0), 1);

  page.viewAll(Kind::minifigs);
  ASSERT_TRUE(opened);
  // The handle must carry the page's own colour, name and picture address, as the containers
  // window is opened from it alone. The comparison covers the picture too, since equality does.
  EXPECT_EQ(*opened, (PartContainersWindowHandle{QStringLiteral("973pr1"), 1, QStringLiteral("Some colour"),
                                                 QStringLiteral("Some part"),
                                                 QStringLiteral("http://127.0.0.1:9/p.png"), Kind::minifigs}));
}

// There is no wait after show(): with no catalog to open, loading must have ended by the time
// show() returns. The totals must then be zero, not unset, or the page would still look as if it
// were counting.
TEST_F(PartPagesTest, WithoutACatalogThePageEndsLoadingWithNothingBelowTheHeader) {
  withCatalog_ = false;
  CatalogPartDetailView page(part(QStringLiteral("3001"), 4), source());
  page.show();
  EXPECT_TRUE(page.colorsLoaded());
  EXPECT_TRUE(page.availableColors().isEmpty());
  EXPECT_EQ(page.containingSetsTotal(), 0);
  EXPECT_EQ(page.containingMinifigsTotal(), 0);
}

TEST_F(PartPagesTest, AClickOnThePictureOpensThePreviewOnlyWhenThePartHasOne) {
  CatalogPartDetailView pictured(part(QStringLiteral("3001"), 4), source());
  pictured.show();
  BrickImage* image = pictured.headerImage();
  EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(170, 170));  // the frame's corner takes clicks too
  ASSERT_TRUE(pictured.isImagePreviewShown());
  // The preview holds a BrickImage of its own, so its address and display size are checked apart
  // from the header picture's.
  auto* preview = pictured.imagePreview()->findChild<BrickImage*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->urlString(), QStringLiteral("http://127.0.0.1:9/p.png"));
  EXPECT_EQ(preview->displaySize().kind, BrickImage::DisplaySize::Kind::preview);
  // A click outside the popover closes it and the page forgets it.
  QTest::mouseClick(pictured.imagePreview(), Qt::LeftButton, {}, QPoint(-20, -20));
  // Delivers pending deleteLater() calls, which would otherwise wait for an event loop that this
  // test body doesn't return to.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(pictured.isImagePreviewShown());
  // Opening again after the close shows that no stale preview is left to block a new one.
  pictured.openImagePreview();
  EXPECT_TRUE(pictured.isImagePreviewShown());

  auto bare = part(QStringLiteral("3001"), 4);
  bare.imgURL.reset();
  CatalogPartDetailView plain(bare, source());
  plain.show();
  EXPECT_NE(plain.headerImage()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(plain.headerImage(), Qt::LeftButton);
  EXPECT_FALSE(plain.isImagePreviewShown());
  EXPECT_EQ(plain.imagePreview(), nullptr);
}

TEST_F(PartPagesTest, TheColourGridFitsColumnsOf120To180PointsToTheWidthFromTheLeadingEdge) {
  CatalogPartDetailView page(part(QStringLiteral("973pr1"), 0), source());
  QSignalSpy loaded(&page, &CatalogPartDetailView::detailsLoaded);
  page.resize(900, 700);
  page.show();
  ASSERT_TRUE(loaded.wait(test::timeBound(5000)));
  AdaptiveGridLayout* grid = page.colorGrid();
  ASSERT_NE(grid, nullptr);
  struct Case {
    int width, columns, columnWidth;
  };
  // With a gap of 8, the count is (width + 8) / 128 rounded down, but at least 1, and the columns
  // share what the gaps leave, up to 180. At 247, 255 / 128 gives one column, capped at 180; at
  // 248, 256 / 128 gives two of (248 - 8) / 2 = 120. At 2000 there are 15, of (2000 - 14 * 8) / 15
  // = 125.8, cut to 125. Below 120 the one column takes the whole width, as at 100.
  for (const Case& item : {Case{100, 1, 100}, Case{247, 1, 180}, Case{248, 2, 120}, Case{300, 2, 146},
                           Case{376, 3, 120}, Case{1000, 7, 136}, Case{2000, 15, 125}}) {
    EXPECT_EQ(grid->columnCount(item.width), item.columns) << item.width;
    EXPECT_EQ(grid->columnWidth(item.width), item.columnWidth) << item.width;
  }
  // Both colours in the first row at the width's column width, from the leading edge, 8 apart;
  // a wider page gives wider columns.
  QList<QWidget*> cells = page.findChildren<QWidget*>(QStringLiteral("colorCell"));
  ASSERT_EQ(cells.size(), page.availableColors().size());
  // The positions below need exactly two cells, which is what the catalog gives for this part.
  ASSERT_EQ(cells.size(), 2);
  // findChildren follows the object tree, not the screen, so the cells are ordered by position
  // before they are compared.
  std::sort(cells.begin(), cells.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  for (int pageWidth : {900, 1300}) {
    page.resize(pageWidth, 700);
    // Lets the resize reach the layout before its geometry is read.
    QTest::qWait(20);
    const int columnWidth = grid->columnWidth(grid->geometry().width());
    // With a single column the second cell would stand in the next row, and the checks of its x
    // and y would mean nothing.
    ASSERT_GE(grid->columnCount(grid->geometry().width()), 2);
    EXPECT_EQ(cells[0]->x(), grid->geometry().x());
    EXPECT_EQ(cells[0]->width(), columnWidth);
    EXPECT_EQ(cells[1]->x(), cells[0]->x() + columnWidth + 8);
    EXPECT_EQ(cells[1]->y(), cells[0]->y());
    EXPECT_EQ(cells[0]->height(), cells[0]->sizeHint().height());  // one line
  }
}

// A part with long names in a detail column from its least width up: the name wraps whole, the
// facts wrap or stand under the picture, the counts' buttons go under their counts, and nothing
// needs a sideways scroll. At 260 points the name was cut to a word a line beside the picture and
// the buttons stood past a horizontal scroll bar.
TEST_F(PartPagesTest, ThePartPageIsWholeInANarrowColumn) {
  RebrickableCatalog::CatalogBrowsePartResult arm = part(QStringLiteral("973pr1"), 1);
  arm.name = QStringLiteral("Arm Holder Brick 1 x 2 with 2 Horizontal Fingers");
  arm.colorName = QStringLiteral("Trans-Light Blue with Glitter");
  arm.categoryName = QStringLiteral("Technic Bricks, Beams and Liftarms, Special");
  struct Case {
    int width;
    bool stacked;
  };
  // The header switches from stacked to side by side somewhere between 460 and 560; the widths
  // stand on both sides of that.
  for (const Case& c : {Case{260, true}, Case{330, true}, Case{460, true}, Case{560, false}, Case{900, false}}) {
    SCOPED_TRACE(c.width);
    CatalogPartDetailView page(arm, source());
    QSignalSpy loaded(&page, &CatalogPartDetailView::detailsLoaded);
    page.resize(c.width, 500);
    page.show();
    ASSERT_TRUE(loaded.wait(test::timeBound(5000)));
    // Collects the buttons anew at each call, because the wait below polls it while blocks are
    // still appearing. Hidden buttons don't count.
    const auto shownButtons = [&] {
      QStringList buttons;
      for (const QPushButton* button : page.widget()->findChildren<QPushButton*>())
        if (button->isVisible()) buttons.append(button->text());
      return buttons;
    };
    // The blocks show and settle over a few turns, more on a slow machine.
    (void)test::waitFor([&] { return page.isHeaderStacked() == c.stacked && shownButtons().size() == 2; });
    // Checked again because the wait's result is dropped: after a timeout, these expectations tell
    // which of the two conditions failed.
    EXPECT_EQ(page.isHeaderStacked(), c.stacked);
    EXPECT_GT(test::expectWholeInItsWidth(page), 0);
    const QStringList buttons = shownButtons();
    EXPECT_EQ(buttons.size(), 2);
  }
}

TEST_F(PartPagesTest, ContainersOpenNewestFirstAndReverseStably) {
  PartContainersListView view(brickHandle(), source());
  QSignalSpy loaded(&view, &PartContainersListView::loaded);
  EXPECT_TRUE(view.isLoading());
  view.show();
  ASSERT_TRUE(loaded.wait(test::timeBound(5000)));
  // With fewer than two sets, any order would pass.
  ASSERT_GE(view.sets().size(), 2);
  EXPECT_EQ(view.countLine()->text().contains(QString::number(view.sets().size())), true);
  QStringList expected;
  for (const auto& set : view.sets()) expected.append(set.setNum);
  EXPECT_EQ(view.shownRows(), expected);  // the catalog's order is year descending, then name

  view.table()->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
  QList<int> years;
  // shownRows() gives only set numbers, so each is looked up among the loaded sets to get the
  // years in the order shown.
  for (const QString& setNum : view.shownRows())
    for (const auto& set : view.sets())
      if (set.setNum == setNum) years.append(set.year);
  EXPECT_TRUE(std::is_sorted(years.begin(), years.end()));
}

TEST_F(PartPagesTest, FocusOpensNoPreviewAndASelectedRowOpensItsOwnOnce) {
  PartContainersListView view(brickHandle(), source());
  QSignalSpy loaded(&view, &PartContainersListView::loaded);
  view.show();
  ASSERT_TRUE(loaded.wait(test::timeBound(5000)));
  view.table()->setFocus();
  // Gives a preview opened by mistake the time to appear; checked at once, the list of dialogs
  // could be empty only because it was too early.
  QTest::qWait(50);
  EXPECT_TRUE(view.findChildren<QDialog*>().isEmpty());

  view.table()->selectRow(0);
  ASSERT_EVENTUALLY(!view.findChildren<QDialog*>().isEmpty());
  // The selection is cleared once the preview opens. A row left selected would give no selection
  // change when chosen again, so its preview could not be reopened that way.
  EXPECT_TRUE(view.table()->selectionModel()->selectedRows().isEmpty());
  const QString shown = view.shownRows().first();
  QStringList texts;
  for (QLabel* label : view.findChildren<QDialog*>().first()->findChildren<QLabel*>()) texts.append(label->text());
  // The preview shows the number without its suffix: a row "1234-1" is looked for as "1234".
  EXPECT_TRUE(texts.contains(shown.section(QLatin1Char('-'), 0, 0))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(PartPagesTest, AnOpenHandleRaisesItsWindowAndAnUnreadableOneShowsNothing) {
  int built = 0;
  // Counts the windows really built, while still building them with the real function.
  ShellViews::shared().partContainersWindow = [&](const QVariantMap& handle) {
    ++built;
    return makePartContainersWindow(handle);
  };
  QWidget* first = SceneWindows::openPartContainers(brickHandle().encoded(), windows_);
  ASSERT_NE(first, nullptr);
  // The same coded handle gives back the same window without a build; the minifigs handle differs
  // in kind and gets its own. Three openings therefore make two builds.
  EXPECT_EQ(SceneWindows::openPartContainers(brickHandle().encoded(), windows_), first);
  QWidget* minifigs = SceneWindows::openPartContainers(brickHandle(Kind::minifigs).encoded(), windows_);
  EXPECT_NE(minifigs, first);
  EXPECT_EQ(built, 2);
  EXPECT_NE(first->windowTitle(), minifigs->windowTitle());
  // A kind without a part number doesn't decode, so no window is made for it.
  EXPECT_EQ(makePartContainersWindow({{QStringLiteral("kind"), QStringLiteral("sets")}}), nullptr);
}

}  // namespace
