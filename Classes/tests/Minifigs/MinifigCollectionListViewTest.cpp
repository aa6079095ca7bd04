/*
 * Drives the list of collected minifigures through its real widgets, backed by a catalog and a
 * collection store that are set up for each test. A test inserts copies, saves them through the
 * store's view context and gives the view a sidebar place to show. The rows land later through the
 * event loop, so a place has to settle before its rows are checked, while typing in the search
 * field narrows the settled rows at once. A choice in the grid or the list comes back through a
 * callback into the fixture. The last test runs the whole shell instead, where the choice becomes
 * the window's figure.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "Localization.h"
#include "TimeBounds.h"
#include "TolvanMacApp.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Minifigs/MinifigCatalogListView.h"
#include "Views/Minifigs/MinifigCollectionListModel.h"
#include "Views/Minifigs/MinifigCollectionListView.h"
#include "Views/Minifigs/MinifigDetailView.h"
#include "Views/Sets/CardGridView.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace pellworth;
using Kind = SidebarItem::Kind;
using Page = MinifigCollectionListView::Page;
using Figure = RebrickableCatalog::CatalogMinifigResult;
using Rows = MinifigCollectionListModel;

namespace {

// A fixed moment in UTC, so the order of copies by date depends on neither the clock nor the time
// zone of the machine.
const QDateTime kStart = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);

class MinifigCollectionListViewTest : public testing::Test {
 protected:
  // Inserts a copy dated the given number of days after the start; a higher day means a newer
  // copy. A null name leaves the attribute as the store fixture made it, while an empty one would
  // be written. The copy is still unsaved on return, so callers can set more attributes before the
  // save.
  ObjectPtr copy(const QString& figNum, int day, const QString& name = {}) {
    ObjectPtr item = store_.minifig(figNum);
    item->setValue(QStringLiteral("dateAdded"), kStart.addDays(day));
    if (!name.isNull()) item->setValue(QStringLiteral("name"), name);
    return item;
  }

  // Saves the pending copies before the view reads, then returns once the rows have landed. Both
  // closures capture the fixture, so the view must not outlive the test body.
  std::unique_ptr<MinifigCollectionListView> makeView(const SidebarItem& item) {
    store_.view().save();
    auto view = std::make_unique<MinifigCollectionListView>(
        store_.view(), [this] { return catalog_.open(); },
        [this](const std::optional<Figure>& figure) { selected_ = figure; });
    view->resize(700, 600);
    view->showSidebarItem(item);
    view->show();
    settle(*view);
    return view;
  }
  // Waits for the copies of the place shown to land.
  static void settle(const MinifigCollectionListView& view) {
    // A view without a model counts as still loading. Running out of time records a failure but
    // does not end the test, so later checks still run.
    EXPECT_TRUE(test::waitFor([&] { return view.model() && !view.model()->isLoading(); }, 10000));
  }
  // The search goes through all levels of children and includes hidden labels, so a match proves
  // that the text is in the widget, not that it can be seen.
  static QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) texts.append(label->text());
    return texts;
  }

  // Reads the rows in the order shown, after any search, with one number per figure however many
  // copies it has.
  static QStringList listed(const MinifigCollectionListView& view) {
    QStringList figNums;
    for (int row = 0; row < view.rows()->rowCount(); ++row)
      figNums.append(view.rows()->index(row, 0).data(Rows::kFigNumRole).toString());
    return figNums;
  }

  test::CatalogFixture catalog_;
  test::CollectionStoreFixture store_;
  // Stays empty until the view reports a choice; the callback can also clear it again.
  std::optional<Figure> selected_;
};

TEST_F(MinifigCollectionListViewTest, EachFigureShowsItsNewestCopyWithTheCountAndMarks) {
  // The star goes on the oldest copy and the set source on the newest, so the marks read below
  // tell which copy the row took them from.
  copy(QStringLiteral("fig-1"), 1, QStringLiteral("Old"))->setValue(QStringLiteral("isFavorite"), true);
  copy(QStringLiteral("fig-1"), 2);
  copy(QStringLiteral("fig-1"), 3, QStringLiteral("Newest"))
      ->setValue(QStringLiteral("sourceType"), QStringLiteral("set"));
  copy(QStringLiteral("fig-2"), 4)->setValue(QStringLiteral("isFavorite"), true);
  auto view = makeView(Kind::allMinifigs);
  EXPECT_EQ(view->page(), Page::grid);
  // The newest copy decides a figure's place: fig-2 from day 4 comes before fig-1, whose newest is
  // from day 3. The three copies of fig-1 fold into one row.
  ASSERT_EQ(listed(*view), (QStringList{"fig-2", "fig-1"}));
  const QModelIndex newest = view->rows()->index(1, Rows::figureColumn);
  EXPECT_EQ(newest.data().toString(), QStringLiteral("Newest"));
  EXPECT_EQ(newest.data(Rows::kCopyCountRole).toInt(), 3);
  EXPECT_TRUE(newest.data(Rows::kFromSetRole).toBool());
  EXPECT_FALSE(newest.data(Rows::kFavoriteRole).toBool()) << "an older copy's star does not show";
  const QModelIndex single = view->rows()->index(0, Rows::figureColumn);
  EXPECT_EQ(single.data(Rows::kCopyCountRole).toInt(), 1);
  EXPECT_TRUE(single.data(Rows::kFavoriteRole).toBool());
  EXPECT_EQ(single.data().toString(), QStringLiteral("fig-2")) << "a copy without a name shows its number";

  // Changing the layout must keep the same figures in the same order.
  view->listButton()->click();
  EXPECT_EQ(view->page(), Page::list);
  EXPECT_EQ(listed(*view), (QStringList{"fig-2", "fig-1"}));
}

TEST_F(MinifigCollectionListViewTest, AnEmptyPlaceSaysWhyAndASearchWithoutMatchesSaysSo) {
  store_.minifig(QStringLiteral("fig-1"), true);  // only wished for
  struct Case {
    SidebarItem item;
    QString hintKey;
  };
  // The one record is a wish, so both places are empty although the store is not, and each
  // explains itself with its own hint.
  for (const Case& c : {Case{Kind::externalMinifigs, QStringLiteral("minifig.collection.looseHint")},
                        Case{Kind::minifigFavorites, QStringLiteral("minifig.collection.emptyHint")}}) {
    auto view = makeView(c.item);
    EXPECT_EQ(view->page(), Page::empty);
    EXPECT_TRUE(labelTexts(*view->emptyView()).contains(localized(c.hintKey))) << c.hintKey.toStdString();
  }
  // This place does hold the record, so only the search can empty it. The page must then blame the
  // search and drop the hint for an empty wishlist.
  auto wishlist = makeView(Kind::minifigWishlist);
  QTest::keyClicks(wishlist->searchField(), QStringLiteral("nothing like it"));
  EXPECT_EQ(wishlist->rows()->rowCount(), 0);
  EXPECT_EQ(wishlist->page(), Page::empty);
  EXPECT_TRUE(labelTexts(*wishlist->emptyView()).contains(localized(QStringLiteral("minifig.collection.noMatches"))));
  EXPECT_FALSE(
      labelTexts(*wishlist->emptyView()).contains(localized(QStringLiteral("minifig.collection.wishlistHint"))));
}

TEST_F(MinifigCollectionListViewTest, ChoosingAFigureSelectsTheCatalogsRecordOrOneMadeFromTheCopy) {
  // The copy's own name differs from the catalog's on purpose: choosing it must give "Police
  // Officer" with 4 parts, not "My Officer".
  copy(QStringLiteral("fig-000001"), 1, QStringLiteral("My Officer"));
  // The catalog has no such figure, so the choice is built from the copy: its name, its 7 parts
  // and no image.
  copy(QStringLiteral("fig-777"), 2, QStringLiteral("Custom Knight"))->setValue(QStringLiteral("numParts"), 7);
  auto view = makeView(Kind::allMinifigs);
  ASSERT_EQ(listed(*view), (QStringList{"fig-777", "fig-000001"}));

  // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
  // the grid itself.
  QTest::mouseClick(view->grid()->viewport(), Qt::LeftButton, {},
                    view->grid()->visualRect(view->rows()->index(1, Rows::figureColumn)).center());
  ASSERT_TRUE(selected_);
  EXPECT_EQ(*selected_, (Figure{QStringLiteral("fig-000001"), QStringLiteral("Police Officer"), 4,
                                QStringLiteral("http://127.0.0.1:9/img/fig-000001.jpg")}));

  view->listButton()->click();
  view->list()->selectRow(0);
  ASSERT_TRUE(selected_);
  EXPECT_EQ(*selected_, (Figure{QStringLiteral("fig-777"), QStringLiteral("Custom Knight"), 7, std::nullopt}));

  // The window's choice shows in both layouts, also after the list changes.
  view->showSelectedMinifig(Figure{QStringLiteral("fig-000001"), {}, 0, std::nullopt});
  // The new copy takes row 0 and pushes the chosen figure from row 1 to row 2. A selection kept by
  // row number would now point at fig-777.
  copy(QStringLiteral("fig-888"), 3);
  store_.view().save();
  settle(*view);
  ASSERT_EQ(listed(*view), (QStringList{"fig-888", "fig-777", "fig-000001"}));
  EXPECT_EQ(view->list()->selectedKey(), QStringLiteral("fig-000001"));
  EXPECT_EQ(view->grid()->selectedKey(), QStringLiteral("fig-000001"));
}

TEST_F(MinifigCollectionListViewTest, AnotherPlaceStartsAfreshAndTheSameSmartCollectionRereadsItsRules) {
  copy(QStringLiteral("fig-1"), 1, QStringLiteral("Pilot"));
  copy(QStringLiteral("fig-2"), 2, QStringLiteral("Knight"));
  auto view = makeView(Kind::allMinifigs);
  QTest::keyClicks(view->searchField(), QStringLiteral("pil"));
  // Leaving the grid here is what gives the later check for the grid its meaning: another place
  // must bring the default layout back.
  view->listButton()->click();
  EXPECT_EQ(listed(*view), QStringList{"fig-1"});

  // The title and the empty search field are checked before settling, as they change with the
  // place and do not wait for its rows.
  view->showSidebarItem(SidebarItem(Kind::minifigWishlist));
  EXPECT_EQ(view->titleLabel()->text(), SidebarItem(Kind::minifigWishlist).title());
  EXPECT_TRUE(view->searchField()->text().isEmpty());
  settle(*view);
  EXPECT_EQ(view->page(), Page::empty);
  view->showSidebarItem(SidebarItem(Kind::allMinifigs));
  settle(*view);
  EXPECT_EQ(view->page(), Page::grid);
  EXPECT_EQ(listed(*view), (QStringList{"fig-2", "fig-1"}));

  const QUuid id =
      store_.savedSmartCollection(QStringLiteral("Knights"), QStringLiteral("myMinifigures"),
                                  {FilterCondition::name(FilterOperator::contains, QStringLiteral("Knight"))});
  const SidebarItem knights = SidebarItem::smartCollection(id, QStringLiteral("Knights"));
  view->showSidebarItem(knights);
  settle(*view);
  EXPECT_EQ(listed(*view), QStringList{"fig-2"});
  // The letter matches "Knight" but not "Pilot", so the search still tells the two apart once the
  // rules let both through.
  QTest::keyClicks(view->searchField(), QStringLiteral("k"));
  ObjectPtr record = store_.view().fetch(FetchRequest(QStringLiteral("SmartCollection"))).first();
  // An empty list of conditions matches every copy. The sidebar item stays the same; only the
  // stored record changes, so the view has to read the rules again to notice.
  record->setValue(QStringLiteral("conditionsJSON"), QString::fromUtf8(FilterCondition::encodeList({})));
  store_.view().save();
  view->showSidebarItem(knights);
  settle(*view);
  EXPECT_EQ(view->searchField()->text(), QStringLiteral("k"));
  EXPECT_EQ(listed(*view), QStringList{"fig-2"}) << "every copy matches the new rules; the search keeps the knight";
  // Without the search both figures appear, which proves that the new rules were in force and only
  // the search had hidden the pilot.
  view->searchField()->selectAll();
  QTest::keyClick(view->searchField(), Qt::Key_Delete);
  EXPECT_EQ(listed(*view), (QStringList{"fig-2", "fig-1"}));
}

// Until its copies land a place shows an empty grid, not that it has none; a read that fails shows
// the failure instead of the rows shown before.
TEST_F(MinifigCollectionListViewTest, APlaceShowsNoEmptyWordWhileReadingAndTheFailureOfARead) {
  QTemporaryDir folder;
  // The store is replaced by one in a file, because the read failure below is set up through the
  // store's path.
  store_ = test::CollectionStoreFixture(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  copy(QStringLiteral("fig-1"), 1);
  store_.view().save();
  // Built directly, since makeView waits for the rows and the loading state would be over before
  // it could be checked.
  MinifigCollectionListView view(store_.view(), {}, {});
  view.showSidebarItem(SidebarItem(Kind::allMinifigs));
  // The rows land on the main thread, so not before the event loop turns.
  ASSERT_TRUE(view.model()->isLoading());
  EXPECT_EQ(view.page(), Page::grid);
  settle(view);
  ASSERT_EQ(listed(view), QStringList{"fig-1"});

  test::failReads(store_.container->storePath(), QStringLiteral("MinifigCollectionItem"));
  // Saving another copy makes the view read again, and this read fails. Even fig-1, which was
  // listed before, must go, so that old rows do not pass for the current state.
  copy(QStringLiteral("fig-2"), 2);
  store_.view().save();
  settle(view);
  EXPECT_EQ(view.page(), Page::empty);
  EXPECT_TRUE(listed(view).isEmpty());
  EXPECT_TRUE(labelTexts(*view.emptyView()).contains(localized(QStringLiteral("catalog.queryFailed.title"))));
}

TEST(MinifigPlaces, TheShellShowsTheMinifigureListsAndTheirChoiceBecomesTheWindowsFigure) {
  test::CollectionStoreFixture store;
  store.minifig(QStringLiteral("fig-000002"), false, false, false, QStringLiteral("external"));
  store.view().save();
  test::ShellFixture fixture;
  // Set before the services are taken, so the shell reads the store that was filled above.
  fixture.viewContext = &store.view();
  TolvanMacApp app(fixture.services());
  app.start();
  ASSERT_EQ(app.mainWindows().size(), 1);
  ContentView* content = app.mainWindows().first()->contentView();
  ContentViewModel* model = content->model();

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::catalogMinifigs));
  EXPECT_NE(qobject_cast<MinifigCatalogListView*>(content->contentPlaceWidget(ContentPlace::minifigCatalog)), nullptr);

  // The store's only record is a loose one, so this place has exactly one row, and choosing row 0
  // must set the figure in the window's model and open its detail page.
  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::externalMinifigs));
  auto* loose = qobject_cast<MinifigCollectionListView*>(content->contentPlaceWidget(ContentPlace::minifigCollection));
  ASSERT_NE(loose, nullptr);
  ASSERT_EVENTUALLY_EQ(loose->rows()->rowCount(), 1);
  loose->listButton()->click();
  loose->list()->selectRow(0);
  ASSERT_TRUE(model->selectedMinifig());
  EXPECT_EQ(model->selectedMinifig()->name, QStringLiteral("Batman"));
  EXPECT_NE(qobject_cast<MinifigDetailView*>(content->detailPage()), nullptr);

  model->sidebarVM()->setSelectedItem(SidebarItem(Kind::minifigWishlist));
  // Comparing pointers shows that one widget serves both places: it is given the new place and not
  // built again, so nothing of the former place may linger in it.
  EXPECT_EQ(content->contentPlaceWidget(ContentPlace::minifigCollection), loose);
  ASSERT_EVENTUALLY_EQ(loose->page(), Page::empty);
  EXPECT_EQ(loose->titleLabel()->text(), SidebarItem(Kind::minifigWishlist).title());
}

}  // namespace
