/*
 * Runs the set pages inside a started application and checks what its detail column or a separate
 * window shows. The fixture joins a collection store to a shell's services and starts the
 * application on them; the tests then select sets through the content view's model, click real
 * buttons and rows, and read back the detail page. Rows a test needs are inserted and saved in the
 * store's view context first. What follows from a save or a selection may come later, so tests
 * wait for it before a step that depends on it.
 */
#include "EventuallyAssertions.h"
#include "ViewModels/Sets/CatalogSetListModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/SetDetail/CatalogSetDetailView.h"
#include "Views/SetDetail/SetDetailPages.h"
#include "Views/SetDetail/SetDetailView.h"
#include "Views/Sets/SetListView.h"
#include "Views/Sets/SetTableView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/WindowManager.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace pellworth {
namespace {

// The set pages as the main window's detail column shows them.
class SetDetailShellTest : public testing::Test {
 protected:
  // The shell must hold the store's view context before services() hands its parts to the
  // application. Setup then waits until the sidebar has a selection, so a test starts from a
  // settled window.
  void SetUp() override {
    shell_.viewContext = &store_.view();
    app_ = std::make_unique<TolvanMacApp>(shell_.services());
    app_->start();
    ASSERT_EVENTUALLY(model()->sidebarVM()->selectedItem().has_value());
  }
  // Ends the application while the shell and the store it works on still exist.
  void TearDown() override { app_.reset(); }

  ContentView* content() const { return app_->mainWindows().at(0)->contentView(); }
  ContentViewModel* model() const { return content()->model(); }

  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
  std::unique_ptr<TolvanMacApp> app_;
};

TEST_F(SetDetailShellTest, ASelectedCatalogSetShowsItsPageAndItsActionsReachTheWindow) {
  model()->setSelectedCatalogSet(*shell_.openCatalog->setByNumber(QStringLiteral("6002-1")));
  auto* page = qobject_cast<CatalogSetDetailView*>(content()->detailPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle(), QStringLiteral("King's Castle"));

  // A contained set's card shows that set's page instead.
  page->model()->navigateToSet(QStringLiteral("6003-1"));
  // The column may hold another widget after navigating, so the page is fetched again and the old
  // pointer is not used.
  page = qobject_cast<CatalogSetDetailView*>(content()->detailPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->model()->catalogSet().setNum, QStringLiteral("6003-1"));

  // Taking the set off the wishlist closes the page.
  store_.wishlistItem(QStringLiteral("6003-1"));
  store_.view().save();
  // The button toggles. A click before the page has seen the saved wishlist row would put the set
  // on the wishlist instead of taking it off.
  ASSERT_EVENTUALLY(page->model()->isWishlisted());
  page->wishlistButton()->click();
  EXPECT_FALSE(model()->selectedCatalogSet().has_value());
  EXPECT_EQ(qobject_cast<CatalogSetDetailView*>(content()->detailPage()), nullptr);
}

TEST_F(SetDetailShellTest, ViewInCollectionShowsTheOwnedCopysPage) {
  const ObjectPtr copy = store_.brickSet(store_.catalogSet(QStringLiteral("6002-1")));
  store_.view().save();
  model()->setSelectedCatalogSet(*shell_.openCatalog->setByNumber(QStringLiteral("6002-1")));
  auto* page = qobject_cast<CatalogSetDetailView*>(content()->detailPage());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->viewInCollectionButton()->isVisibleTo(page));
  page->viewInCollectionButton()->click();
  ASSERT_EVENTUALLY_EQ(content()->currentDetailPlace(), DetailPlace::ownedCopy);
  auto* owned = qobject_cast<SetDetailView*>(content()->detailPage());
  ASSERT_NE(owned, nullptr);
  // The match is by object ID, so the page must show this very copy and not merely some copy of
  // 6002-1.
  EXPECT_EQ(owned->model()->brickSet()->objectID(), copy->objectID());
}

TEST_F(SetDetailShellTest, AnOwnedCopyOpensInOneWindowPerCopy) {
  const ObjectPtr copy = store_.brickSet(store_.catalogSet(QStringLiteral("6002-1")));
  store_.view().save();
  QWidget* window = SetDetailWindows::open(copy->objectID(), *shell_.windows, &store_.view());
  ASSERT_NE(qobject_cast<SetDetailView*>(window), nullptr);
  // A second request for the same copy gives back the window already open. Windows are kept under
  // the group and the copy's ID text, as the next check shows.
  EXPECT_EQ(SetDetailWindows::open(copy->objectID(), *shell_.windows, &store_.view()), window);
  EXPECT_EQ(shell_.windows->window(SetDetailWindows::kGroup, copy->objectID().uriText()), window);

  store_.view().deleteObject(copy.get());
  store_.view().save();
  // The local pointer still gives the ID after the delete is saved, but that ID no longer leads to
  // a copy, so no window comes back.
  EXPECT_EQ(SetDetailWindows::open(copy->objectID(), *shell_.windows, &store_.view()), nullptr);
}

// Taking a set off the wishlist on its page in a catalog list leaves the list and the detail
// column agreeing: no row stays highlighted beside "No Selection", and a click on the row shows
// its page again.
TEST_F(SetDetailShellTest, AfterRemovingFromTheWishlistTheListsRowShowsItsPageAgainWhenClicked) {
  store_.wishlistItem(QStringLiteral("6002-1"));
  store_.view().save();
  model()->sidebarVM()->setSelectedItem(SidebarItem(SidebarItem::Kind::catalogAll));
  // One set list serves every place that lists sets, inside the place's own widget.
  auto* list = content()->findChild<SetListView*>();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isCatalogMode());
  ASSERT_EVENTUALLY(list->catalogModel()->row(QStringLiteral("6002-1")) >= 0);
  CatalogTableContent* table = list->catalogTable();
  // Looks the row up anew for each click, since its position may differ after the wishlist change.
  // The click lands on the viewport because visualRect() gives viewport coordinates.
  const auto clickRow = [&] {
    const int row = list->catalogModel()->row(QStringLiteral("6002-1"));
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  };
  clickRow();
  auto* page = qobject_cast<CatalogSetDetailView*>(content()->detailPage());
  ASSERT_NE(page, nullptr);
  ASSERT_EVENTUALLY(page->model()->isWishlisted());

  page->wishlistButton()->click();
  EXPECT_EQ(qobject_cast<CatalogSetDetailView*>(content()->detailPage()), nullptr);
  EXPECT_FALSE(table->selectedKey().isValid()) << "the row stays highlighted beside no page";

  clickRow();
  page = qobject_cast<CatalogSetDetailView*>(content()->detailPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->model()->catalogSet().setNum, QStringLiteral("6002-1"));
  EXPECT_FALSE(page->model()->isWishlisted());
  EXPECT_EQ(table->selectedKey().toString(), QStringLiteral("6002-1"));
}

}  // namespace
}  // namespace pellworth
