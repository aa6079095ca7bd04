/*
 * Runs the app on a test store and checks how its main windows answer notifications about
 * navigation, smart collections and a rebuilt catalog. A test saves its data, posts to the default
 * centre or sets the sidebar selection directly, and then reads back the selection, the content
 * column and the detail column. The windows may need the event loop to catch up, so the expected
 * state is waited for first and the plain checks that rest on it follow. Stores, services and app
 * are made anew for each test.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Services/CatalogDatabaseService.h"
#include "SmartCollections/FilterCondition.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "Views/Sets/SetListView.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace pellworth;
using Kind = SidebarItem::Kind;

namespace {

// Other windows reach the main windows only through the default notification centre; these tests
// post there, as those windows do, and look at what the open main windows then show.
class ShellNotificationsTest : public testing::Test {
 protected:
  // The context has to be in place before services() is called, since the app is built from what
  // that returns. start() must leave a main window open, because the tests call window() right
  // away and at() needs a valid index.
  void SetUp() override {
    shell_.viewContext = &store_.view();
    app_ = std::make_unique<TolvanMacApp>(shell_.services());
    app_->start();
  }
  // The app goes first, while the store and the shell fixture it was built from still exist.
  void TearDown() override { app_.reset(); }

  MainWindow* window(int index = 0) const { return app_->mainWindows().at(index); }
  static ContentViewModel* model(MainWindow* window) { return window->contentView()->model(); }
  static DetailPlace detailPlace(MainWindow* window) { return window->contentView()->currentDetailPlace(); }
  static std::optional<SidebarItem> selection(MainWindow* window) { return model(window)->sidebarVM()->selectedItem(); }

  // Saves at once, so that a request posted afterwards finds the copy in the store.
  ObjectPtr ownedCopy(const QString& setNumber) {
    ObjectPtr copy = store_.brickSet(store_.catalogSet(setNumber));
    store_.view().save();
    return copy;
  }

  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
  std::unique_ptr<TolvanMacApp> app_;
};

// One request and what the frontmost window must show once it has arrived.
struct NavigationCase {
  const char* name;
  std::function<void()> post;
  DetailPlace detail;
  std::optional<ContentPlace> content;  // none: the content column stays where it was
};

// A request that names no window (a separate window's) reaches the frontmost main window only.
TEST_F(ShellNotificationsTest, EveryNavigationRequestReachesTheFrontmostMainWindowOnly) {
  // 6002-1 is owned and 6001-1 is not, which is what separates the first two cases: the same call
  // leads to the owned copy for one and to the catalog page for the other.
  ownedCopy(QStringLiteral("6002-1"));
  MainWindow* second = app_->openMainWindow();
  // Both windows must have made their first selection, or a late one could overwrite the state
  // that each case sets up.
  ASSERT_EVENTUALLY(selection(window()).has_value() && selection(second).has_value());

  const QList<NavigationCase> cases{
      {"set the collection lacks: its catalog page", [] { postNavigateToSet(QStringLiteral("6001-1")); },
       DetailPlace::catalogSet, std::nullopt},
      {"set the collection owns: the owned copy", [] { postNavigateToSet(QStringLiteral("6002-1")); },
       DetailPlace::ownedCopy, std::nullopt},
      {"minifigure", [this] { postNavigateToMinifig(*shell_.openCatalog->minifig(QStringLiteral("fig-000002"))); },
       DetailPlace::minifig, std::nullopt},
      {"part: the parts catalog searched for it", [] { postNavigateToPart(QStringLiteral("3001")); },
       DetailPlace::catalogPart, ContentPlace::partsCatalog},
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts every window back on the set list with nothing selected, so that a page left by the
    // previous case cannot pass for the answer to this one.
    for (MainWindow* each : app_->mainWindows()) {
      model(each)->sidebarVM()->setSelectedItem(SidebarItem(Kind::allSets));
      model(each)->setSelectedBrickSet(std::nullopt);
      model(each)->setSelectedCatalogSet(std::nullopt);
      model(each)->setSelectedCatalogPart(std::nullopt);
      model(each)->setSelectedMinifig(std::nullopt);
    }
    c.post();
    MainWindow* frontmost = app_->frontmostMainWindow();
    // The wait gives the request time to arrive. Only after that does an unchanged page in another
    // window show that it was left alone.
    ASSERT_EVENTUALLY_EQ(detailPlace(frontmost), c.detail);
    // Only the part request names a content place. For the others the set list selected above must
    // still be showing.
    EXPECT_EQ(frontmost->contentView()->currentContentPlace(), c.content.value_or(ContentPlace::setList));
    for (MainWindow* each : app_->mainWindows()) {
      if (each == frontmost) continue;
      EXPECT_EQ(detailPlace(each), DetailPlace::placeholder);
      EXPECT_EQ(each->contentView()->currentContentPlace(), ContentPlace::setList);
    }
  }
}

TEST_F(ShellNotificationsTest, IllFormedRequestsAndRequestsAfterAWindowClosedChangeNothingElse) {
  ownedCopy(QStringLiteral("6002-1"));
  MainWindow* second = app_->openMainWindow();
  model(window())->sidebarVM()->setSelectedItem(SidebarItem(Kind::wishlist));
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Four requests that cannot be followed: a set number sent as an integer instead of text, a part
  // request with no data, a minifigure sent as text, and a created collection whose random ID
  // belongs to no record.
  center.post(NotificationNames::kNavigateToSet, {{NotificationKeys::kSetNum, 6002}});
  center.post(NotificationNames::kNavigateToPart, {});
  center.post(NotificationNames::kNavigateToMinifig, {{NotificationKeys::kMinifig, QStringLiteral("fig-000002")}});
  center.post(NotificationNames::kSmartCollectionDidCreate, {{NotificationKeys::kId, QUuid::createUuid()}});
  // No change is expected, so there is no condition to wait for. The short pause lets pending work
  // run, so that a wrong reaction would show in the checks.
  QTest::qWait(20);
  EXPECT_EQ(detailPlace(window()), DetailPlace::placeholder);
  EXPECT_EQ(selection(window()), SidebarItem(Kind::wishlist));

  ASSERT_TRUE(second->close());
  // The closed window may leave the list a little later, and its pointer is not used from here on.
  // The next request must be answered by the window that remains.
  ASSERT_EVENTUALLY_EQ(app_->mainWindows().size(), 1);
  postNavigateToSet(QStringLiteral("6001-1"));
  ASSERT_EVENTUALLY_EQ(detailPlace(window()), DetailPlace::catalogSet);
}

TEST_F(ShellNotificationsTest, ANewSmartCollectionIsSelectedAndAnEditedOneReloadsWithItsNewRules) {
  ObjectPtr record = store_.smartCollection(
      QStringLiteral("Old sets"), QStringLiteral("allSets"), 0,
      QString::fromUtf8(FilterCondition::encodeList({FilterCondition::year(FilterOperator::lessThan, 2000)})));
  store_.view().save();
  const QUuid id = record->value(QStringLiteral("id")).toUuid();
  const SidebarItem item = SidebarItem::smartCollection(id, QStringLiteral("Old sets"));
  MainWindow* main = window();
  SidebarView* sidebar = main->contentView()->sidebar();
  // Nothing has been posted yet, so the save alone must bring the row into the sidebar. It has to
  // be there before the creation is announced, because the current row is compared with it below.
  ASSERT_EVENTUALLY(sidebar->indexOf(item).isValid());

  NotificationCenter::defaultCenter().post(
      NotificationNames::kSmartCollectionDidCreate,
      {{NotificationKeys::kId, id}, {NotificationKeys::kName, QStringLiteral("Old sets")}});
  ASSERT_EVENTUALLY_EQ(selection(main), item);
  EXPECT_EQ(sidebar->list()->currentIndex(), sidebar->indexOf(item));
  EXPECT_EQ(main->contentView()->currentContentPlace(), ContentPlace::smartSetList);
  SetListViewModel* list = model(main)->listVM();
  // A list that is not loading may simply not have started, so results are required as well.
  ASSERT_EVENTUALLY(!list->isLoadingCatalog() && !list->catalogResults().isEmpty());
  // 6005-1 is outside the rule "before 2000" and is the one match for the later rule "equals
  // 2020", so this single number shows which rules the list has used.
  EXPECT_FALSE(test::setNumbers(list->catalogResults()).contains(QStringLiteral("6005-1")));

  // The editor saved new rules: the shown collection reloads with them.
  record->setValue(
      QStringLiteral("conditionsJSON"),
      QString::fromUtf8(FilterCondition::encodeList({FilterCondition::year(FilterOperator::equals, 2020)})));
  store_.view().save();
  // The notification carries no data, so the new rules can only come from the store, and the save
  // has to come before it.
  NotificationCenter::defaultCenter().post(NotificationNames::kSmartCollectionDidEdit);
  ASSERT_EVENTUALLY_EQ(test::setNumbers(list->catalogResults()), QStringList{QStringLiteral("6005-1")});
  EXPECT_EQ(selection(main), item);
}

// After a rename alone (no rule changed) the list's header kept the old name and the sidebar lost
// its highlight: the selection still held the old name, which no row had any more. The renamed
// collection stays selected under its stored name.
TEST_F(ShellNotificationsTest, ARenamedSmartCollectionStaysSelectedAndItsHeaderShowsTheStoredName) {
  ObjectPtr record = store_.smartCollection(
      QStringLiteral("Old sets"), QStringLiteral("allSets"), 0,
      QString::fromUtf8(FilterCondition::encodeList({FilterCondition::year(FilterOperator::lessThan, 2000)})));
  store_.view().save();
  const QUuid id = record->value(QStringLiteral("id")).toUuid();
  MainWindow* main = window();
  // The header lookup below considers visible lists only, so the window must really be on screen.
  main->show();
  SidebarView* sidebar = main->contentView()->sidebar();
  ASSERT_EVENTUALLY(sidebar->indexOf(SidebarItem::smartCollection(id, QStringLiteral("Old sets"))).isValid());
  model(main)->sidebarVM()->setSelectedItem(SidebarItem::smartCollection(id, QStringLiteral("Old sets")));
  // Finds the title on the page that is showing, as the window may hold more than one set list.
  // With none visible it returns an empty string, which keeps the wait going instead of failing.
  const auto header = [main]() -> QString {
    for (SetListView* list : main->findChildren<SetListView*>())
      if (list->isVisible()) return list->titleLabel()->text();
    return {};
  };
  ASSERT_EVENTUALLY_EQ(header(), QStringLiteral("Old sets"));

  record->setValue(QStringLiteral("name"), QStringLiteral("Classic sets"));
  store_.view().save();
  NotificationCenter::defaultCenter().post(NotificationNames::kSmartCollectionDidEdit);
  // The same ID under the new name is what both the selection and the sidebar row must now match.
  const SidebarItem renamed = SidebarItem::smartCollection(id, QStringLiteral("Classic sets"));
  ASSERT_EVENTUALLY_EQ(header(), QStringLiteral("Classic sets"));
  EXPECT_EQ(selection(main), renamed);
  ASSERT_EVENTUALLY(sidebar->indexOf(renamed).isValid());
  // The highlight belongs to the selection model, which is separate from the current index, so the
  // selected rows are compared, and there must be exactly one.
  EXPECT_EQ(sidebar->list()->selectionModel()->selectedRows(), QModelIndexList{sidebar->indexOf(renamed)});
}

// A smart collection shows the list its domain routes to, whatever the domain: none falls through
// to the page of a view that is not there.
TEST_F(ShellNotificationsTest, EverySmartCollectionShowsTheListOfItsDomain) {
  // No two neighbouring rows lead to the same place: smartSetList is expected first and fourth.
  // Each selection therefore has to change the page, and a window that stayed where it was would
  // fail.
  const QList<std::pair<QString, ContentPlace>> cases{
      {QStringLiteral("myCollection"), ContentPlace::smartSetList},
      {QStringLiteral("myMinifigures"), ContentPlace::smartMinifigCollection},
      {QStringLiteral("myParts"), ContentPlace::smartPartsSetList},
      {QStringLiteral("allSets"), ContentPlace::smartSetList},
      {QStringLiteral("allMinifigures"), ContentPlace::smartMinifigCatalog},
      {QStringLiteral("allParts"), ContentPlace::smartPartsCatalog},
  };
  MainWindow* main = window();
  for (const auto& [domain, place] : cases) {
    SCOPED_TRACE(domain.toStdString());
    // The domain doubles as the name. Records of earlier cases stay in the store, so each item is
    // told apart by its own ID.
    const ObjectPtr record = store_.smartCollection(domain, domain, 0);
    store_.view().save();
    const SidebarItem item = SidebarItem::smartCollection(record->value(QStringLiteral("id")).toUuid(), domain);
    ASSERT_EVENTUALLY(main->contentView()->sidebar()->indexOf(item).isValid());
    model(main)->sidebarVM()->setSelectedItem(item);
    ASSERT_EVENTUALLY_EQ(main->contentView()->currentContentPlace(), place);
    // The reported place could be right while the column shows the page for unavailable content,
    // so the widget itself is checked too.
    EXPECT_EQ(qobject_cast<ContentUnavailableView*>(main->contentView()->contentColumn()->currentWidget()), nullptr);
  }
}

TEST_F(ShellNotificationsTest, ARebuiltCatalogReloadsTheSidebarAndMovesAnEmptyCollectionToTheCatalog) {
  MainWindow* main = window();
  model(main)->sidebarVM()->setSelectedItem(SidebarItem(Kind::trash));
  // The window must have reached the trash before the post, or the move to the catalog could not
  // be told from a late first selection.
  ASSERT_EVENTUALLY_EQ(main->contentView()->currentContentPlace(), ContentPlace::trashList);
  NotificationCenter::defaultCenter().post(CatalogDatabaseService::kDidUpdateNotification);
  // No copies were added in this test, and it is the empty collection that sends the window from
  // the trash to the catalog.
  ASSERT_EVENTUALLY_EQ(selection(main), SidebarItem(Kind::catalogAll));
  SidebarView* sidebar = main->contentView()->sidebar();
  EXPECT_EQ(sidebar->list()->currentIndex(), sidebar->indexOf(SidebarItem(Kind::catalogAll)));
  ASSERT_EVENTUALLY_EQ(main->contentView()->currentContentPlace(), ContentPlace::setList);
}

}  // namespace
