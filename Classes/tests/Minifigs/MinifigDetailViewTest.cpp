#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "Inventory/InventoryFixture.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PlatformAdjustments.h"
#include "UserDefaults.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Inventory/CopyListPane.h"
#include "Views/Minifigs/MinifigCopiesTab.h"
#include "Views/Minifigs/MinifigDetailView.h"
#include "Views/Minifigs/MinifigInstanceEditor.h"
#include "Views/SetDetail/LazyTabContent.h"
#include "Views/SetDetail/RelatedItemCard.h"
#include "Views/SetDetail/RelatedItemRow.h"
#include "Views/SetDetail/RelatedItemStrip.h"
#include "Views/SetDetail/SetHeroHeader.h"
#include "Views/SetDetail/SetMinifigsSection.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"
#include "support/WholeInColumn.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace pellworth;
using MinifigTab = MinifigDetailView::MinifigTab;

namespace {

class MinifigDetailViewTest : public testing::Test {
 protected:
  test::CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  test::InventoryFixture store_;
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};
  NotificationCenter center_;

  std::unique_ptr<MinifigDetailView> page(const QString& figNum = QStringLiteral("fig-000001")) {
    store_.save();
    auto view = std::make_unique<MinifigDetailView>(
        *catalog_->minifig(figNum),
        MinifigDetailViewModel::Environment{&store_.view, [this] { return catalog_; }, {}, &center_}, defaults_);
    view->resize(800, 700);
    view->show();
    return view;
  }
  std::shared_ptr<MinifigCollectionItem> copy(int minutesAgo) {
    auto item = store_.view.insert<MinifigCollectionItem>();
    item->setFigNum(QStringLiteral("fig-000001"));
    item->setSourceType(QStringLiteral("external"));
    item->setDateAdded(store_.clock.addSecs(-60 * minutesAgo));
    return item;
  }
  static MinifigCopiesTab* copiesTab(MinifigDetailView& view) {
    return qobject_cast<MinifigCopiesTab*>(view.copiesTab()->content());
  }
};

}  // namespace

TEST_F(MinifigDetailViewTest, WithoutCopiesThePageOffersToAddAndAfterAddingItCountsTheCopy) {
  const auto view = page();
  EXPECT_EQ(view->visibleTabs(), (QList<MinifigTab>{MinifigTab::overview, MinifigTab::parts}));
  EXPECT_FALSE(view->ownershipLabel()->isVisibleTo(view.get()));
  EXPECT_EQ(view->addButton()->text(), localized(QStringLiteral("minifig.detail.addToCollection")));
  EXPECT_EQ(view->wishlistButton()->text(), localized(QStringLiteral("minifig.detail.addToWishlist")));

  view->addButton()->click();
  EXPECT_EQ(view->visibleTabs(), (QList<MinifigTab>{MinifigTab::overview, MinifigTab::parts, MinifigTab::inventory}));
  EXPECT_TRUE(view->ownershipLabel()->isVisibleTo(view.get()));
  EXPECT_EQ(view->ownershipLabel()->text(), localizedFormat(QStringLiteral("minifig.detail.inCollection.%lld"), {1}));
  EXPECT_EQ(view->addButton()->text(), localized(QStringLiteral("minifig.detail.addCopy")));
  EXPECT_TRUE(view->model()->selectedInstance() != nullptr);
  EXPECT_EQ(view->model()->selectedTab(), MinifigTab::overview);

  view->wishlistButton()->click();
  EXPECT_EQ(view->wishlistButton()->text(), localized(QStringLiteral("minifig.detail.removeFromWishlist")));
}

// The catalog answers after the page is up: the year joins the facts and the sets box shows each
// containing set once, by its display number; a click asks for the set as the catalog stores it.
TEST_F(MinifigDetailViewTest, TheSetsBoxListsEachSetOnceAndOpensTheSetAsStored) {
  QStringList asked;
  center_.addObserver(NotificationNames::kNavigateToSet, &center_,
                      [&](const QVariantMap& info) { asked.append(info.value(NotificationKeys::kSetNum).toString()); });
  const auto view = page();
  ASSERT_EVENTUALLY(view->setsBox() != nullptr);
  EXPECT_TRUE(view->header()->factsLabel()->text().contains(QStringLiteral("2015\u20132020")));
  QStringList shown;
  RelatedItemStrip* cards = view->setsBox()->strip();
  for (const RelatedItemCard::Content& card : cards->cards()) shown.append(card.identifier);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("6000"), QStringLiteral("6005")}));
  QTest::mouseClick(cards, Qt::LeftButton, {}, cards->cardRect(0).center());
  EXPECT_EQ(asked, QStringList{QStringLiteral("6000-1")});
}

TEST_F(MinifigDetailViewTest, AFigureNoSetHoldsHasNoSetsBox) {
  const auto view = page(QStringLiteral("fig-000003"));
  ASSERT_EVENTUALLY(view->model()->facts().has_value());
  QCoreApplication::processEvents();
  EXPECT_EQ(view->setsBox(), nullptr);
}

// In a detail column from its least width up, with and without copies, every tab's page keeps its
// name and buttons whole: at 260 points "Add Copy" and "Add to Wishlist" stood side by side past a
// sideways scroll and the centred name was cut at both edges.
TEST_F(MinifigDetailViewTest, EveryTabIsWholeInANarrowColumn) {
  for (const bool owned : {false, true}) {
    if (owned) copy(1);
    for (const int width : {260, 320, 420}) {
      SCOPED_TRACE(testing::Message() << (owned ? "owned, " : "not owned, ") << width);
      const auto view = page();
      view->resize(width, 700);
      test::expectEveryTabInReach(*view->tabs());
      for (int tab = 0; tab < view->tabs()->count(); ++tab) {
        if (!view->tabs()->isTabVisible(tab)) continue;
        SCOPED_TRACE(tab);
        view->tabs()->setCurrentIndex(tab);
        const int areas = test::expectWholeInItsWidth(*view->tabs()->currentWidget());
        if (tab == 0) {
          EXPECT_GT(areas, 0);
        }
      }
    }
  }
}

// The oldest copy is selected when the page appears; the editor follows only after a short wait,
// then each selection, and trashing the selected copy leaves the pane without an editor.
TEST_F(MinifigDetailViewTest, TheCopiesTabShowsTheSelectedCopysEditorAfterTheWait) {
  const auto newer = copy(1);
  const auto older = copy(10);
  const auto view = page();
  ASSERT_EQ(view->model()->selectedInstanceID(), older->objectID());
  view->tabs()->setCurrentIndex(2);
  MinifigCopiesTab* tab = copiesTab(*view);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->editorPane(), MinifigCopiesTab::EditorPane::loading);
  ASSERT_EVENTUALLY(tab->editorPane() == MinifigCopiesTab::EditorPane::editor);
  EXPECT_EQ(tab->editor()->viewModel()->item(), older->objectID());
  EXPECT_EQ(tab->copyList()->count(), 2);
  EXPECT_EQ(tab->countLabel()->text(), localizedFormat(QStringLiteral("minifig.detail.copyCount.%lld"), {2}));

  tab->copyList()->setCurrentRow(1);
  EXPECT_EQ(tab->editor()->viewModel()->item(), newer->objectID());

  std::unique_ptr<QMenu> menu(tab->contextMenuFor(newer->objectID()));
  menu->actions().last()->trigger();
  EXPECT_EQ(tab->editorPane(), MinifigCopiesTab::EditorPane::placeholder);
  EXPECT_EQ(tab->copyList()->count(), 1);
}

// The editor's sections arrive over several turns; a copy chosen meanwhile is the one the whole
// editor ends with.
TEST_F(MinifigDetailViewTest, ACopyChosenWhileTheEditorIsMadeIsTheOneItShows) {
  const auto newer = copy(1);
  newer->setNotes(QStringLiteral("the newer one"));
  const auto older = copy(10);
  const auto view = page();
  view->tabs()->setCurrentIndex(2);
  MinifigCopiesTab* tab = copiesTab(*view);
  ASSERT_NE(tab, nullptr);
  ASSERT_EVENTUALLY(tab->editorPane() == MinifigCopiesTab::EditorPane::editor);
  tab->copyList()->setCurrentRow(1);
  ASSERT_EVENTUALLY(tab->editor()->isBuilt());
  EXPECT_EQ(tab->editorPane(), MinifigCopiesTab::EditorPane::editor);
  EXPECT_EQ(tab->editor()->viewModel()->item(), newer->objectID());
  EXPECT_EQ(tab->editor()->notesField()->toPlainText(), QStringLiteral("the newer one"));
  EXPECT_TRUE(tab->editor()->isRowShown(tab->editor()->moveToTrashButton()));
}

// A note typed on one copy and then a click on another: the note lands on the first copy.
TEST_F(MinifigDetailViewTest, SwitchingCopiesSavesThePendingEditToTheCopyItWasMadeOn) {
  const auto first = copy(10);
  const auto second = copy(1);
  const auto view = page();
  view->tabs()->setCurrentIndex(2);
  MinifigCopiesTab* tab = copiesTab(*view);
  ASSERT_NE(tab, nullptr);
  ASSERT_EVENTUALLY(tab->editorPane() == MinifigCopiesTab::EditorPane::editor && tab->editor()->isBuilt());
  tab->editor()->notesField()->setPlainText(QStringLiteral("on the first"));
  tab->copyList()->setCurrentRow(1);
  EXPECT_EQ(first->notes(), QStringLiteral("on the first"));
  EXPECT_FALSE(second->notes());
  EXPECT_FALSE(store_.view.hasChanges());
}

TEST_F(MinifigDetailViewTest, TrashingTheOnlyCopyDropsTheCopiesTab) {
  const auto only = copy(1);
  const auto view = page();
  view->tabs()->setCurrentIndex(2);
  MinifigCopiesTab* tab = copiesTab(*view);
  ASSERT_NE(tab, nullptr);
  std::unique_ptr<QMenu> menu(tab->contextMenuFor(only->objectID()));
  menu->actions().last()->trigger();
  EXPECT_EQ(view->visibleTabs(), (QList<MinifigTab>{MinifigTab::overview, MinifigTab::parts}));
  EXPECT_TRUE(only->isTrashed());
}

// The main window's detail column shows the page for a figure opened from a set page.
TEST(MinifigDetailShellTest, AFigureOpenedFromASetPageShowsItsPage) {
  test::CollectionStoreFixture store;
  test::ShellFixture shell;
  shell.viewContext = &store.view();
  TolvanMacApp app(shell.services());
  app.start();
  ContentView* content = app.mainWindows().at(0)->contentView();
  ASSERT_EVENTUALLY(content->model()->sidebarVM()->selectedItem().has_value());
  SetMinifigsSection section(shell.openCatalog->setMinifigDetails(QStringLiteral("6000-1")), shell.catalog);
  section.openMinifig(QStringLiteral("fig-000001"));
  ASSERT_EVENTUALLY_EQ(content->currentDetailPlace(), DetailPlace::minifig);
  auto* view = qobject_cast<MinifigDetailView*>(content->detailPage());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model()->minifig().figNum, QStringLiteral("fig-000001"));
}

// The selected row's texts are drawn in the selection's text colour, so they read on the highlight.
TEST_F(MinifigDetailViewTest, TheSelectedCopysRowReadsOnTheSelection) {
  const auto bought = copy(10);
  bought->setAcquisitionDate(store_.clock);
  bought->setIsFavorite(true);
  const auto view = page();
  view->tabs()->setCurrentIndex(2);
  MinifigCopiesTab* tab = copiesTab(*view);
  ASSERT_NE(tab, nullptr);
  QListWidget* list = tab->copyList();
  ASSERT_TRUE(list->item(0)->isSelected());
  const CopyRowLook look = CopyListPane::lookOf(list, 0);
  ASSERT_EQ(look.lines.size(), 2);    // where it came from, then when
  ASSERT_EQ(look.leading.size(), 1);  // the star
  // Light text on the highlight: no pixel of a text is darker than the highlight itself.
  const double highlight = relativeLuminance(list->palette().color(QPalette::Highlight));
  ASSERT_GT(relativeLuminance(list->palette().color(QPalette::HighlightedText)), highlight);
  const QImage drawn = view->grab().toImage();
  const double scale = double(drawn.width()) / view->width();
  const QPoint origin = list->viewport()->mapTo(view.get(), QPoint(0, 0));
  int texts = 0;
  for (const auto& [piece, box] : look.place(list->visualItemRect(list->item(0)))) {
    if (piece->kind != CopyRowPiece::Kind::text) continue;
    ++texts;
    const QRect area = box.translated(origin);
    int darker = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x)
        darker += relativeLuminance(drawn.pixelColor(int(x * scale), int(y * scale))) < highlight * 0.8 ? 1 : 0;
    }
    EXPECT_EQ(darker, 0) << piece->text.toStdString() << " is drawn darker than the selection";
  }
  EXPECT_EQ(texts, 3);
}

// Each section of the copy editor that arrives changes the copies tab's size hints; the tabs lay
// themselves out again without repainting the tab bar and every page's frame for it.
TEST_F(MinifigDetailViewTest, TheCopyEditorsSectionsArrivingRepaintNotTheTabs) {
  copy(1);
  const auto view = page();
  view->tabs()->setCurrentIndex(2);
  MinifigCopiesTab* tab = copiesTab(*view);
  ASSERT_NE(tab, nullptr);
  ASSERT_EVENTUALLY(tab->editor() != nullptr);
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint;
      return false;
    }
  } tabBar;
  view->tabs()->tabBar()->installEventFilter(&tabBar);
  ASSERT_EVENTUALLY(tab->editor()->isBuilt());
  // The last section's size hints reach the tabs a posted event per level.
  for (int round = 0; round < 8; ++round) QCoreApplication::processEvents();
  EXPECT_EQ(tabBar.paints, 0);
  EXPECT_TRUE(tab->editor()->isVisible());

  // A tab that comes or goes still lays the tab bar out again.
  const int shown = view->tabs()->tabBar()->sizeHint().width();
  view->tabs()->setTabVisible(1, false);
  for (int round = 0; round < 8; ++round) QCoreApplication::processEvents();
  EXPECT_LT(view->tabs()->tabBar()->width(), shown);
}
