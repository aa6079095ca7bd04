/*
 * Drives the minifigure catalog page as a user would, with key presses and clicks, and checks
 * which page, rows and selection result. Typed text goes from the search field to the shared view
 * model, which searches after a pause and fills the rows that both the card grid and the table
 * show. Choices travel back through a callback that the fixture records in selected_. Ownership
 * comes by another path, from copies saved in the collection store. Since searches and ownership
 * updates arrive later, the tests wait for a condition before they check the outcome.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "Localization.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "Views/Minifigs/MinifigCatalogListView.h"
#include "Views/Minifigs/MinifigCatalogTableModel.h"
#include "Views/Sets/CardGridView.h"
#include "Views/Sets/SetListTable.h"
#include "support/CollectionStoreFixture.h"

#include <gtest/gtest.h>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace pellworth;
using Page = MinifigCatalogListView::Page;
using Figure = RebrickableCatalog::CatalogMinifigResult;

namespace {

class MinifigCatalogListViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  void SetUp() override { catalog_ = catalogFixture_->open(); }

  std::unique_ptr<MinifigCatalogListView> makeView() {
    // Saved here so that copies a test has inserted are in the store before the view is built on
    // it.
    store_.view().save();
    // The callback gets an empty optional when the selection is cleared, so selected_ mirrors the
    // latest choice or its absence.
    auto view = std::make_unique<MinifigCatalogListView>(
        &model_, &store_.view(), [this](const std::optional<Figure>& figure) { selected_ = figure; });
    view->resize(700, 600);
    return view;
  }

  // Types into the field as a user does, one key at a time.
  static void type(MinifigCatalogListView& view, const QString& text) {
    // Emptying the field first lets a test type twice: the second text replaces the first instead
    // of extending it.
    view.searchField()->selectAll();
    QTest::keyClick(view.searchField(), Qt::Key_Delete);
    QTest::keyClicks(view.searchField(), text);
  }

  // Read from the rows behind both presentations, so the result does not depend on whether the
  // grid or the table is visible.
  static QStringList listed(const MinifigCatalogListView& view) {
    QStringList figNums;
    for (const auto& row : view.rows()->rows()) figNums.append(row.figNum);
    return figNums;
  }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  std::shared_ptr<RebrickableCatalog> catalog_;
  bool withCatalog_ = true;
  // Counts how often the model asks for its catalog, which the tests use as the number of searches
  // started. A null catalog counts as well.
  int queries_ = 0;
  test::CollectionStoreFixture store_;
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  // Declared after the members it uses: defaults_ must exist before it, and the catalog, flag and
  // counter must outlive it because its callback reads them.
  MinifigListViewModel model_{[this] {
                                ++queries_;
                                return withCatalog_ ? catalog_ : nullptr;
                              },
                              defaults_};
  std::optional<Figure> selected_;
};

TEST_F(MinifigCatalogListViewTest, TypingSearchesOnceAfterThePauseAndClearingShowsThePromptAtOnce) {
  auto view = makeView();
  view->show();
  EXPECT_EQ(view->page(), Page::prompt);
  type(*view, QStringLiteral("batman"));
  // The model's text follows the keys at once; the search alone waits for the pause.
  EXPECT_EQ(model_.searchText(), QStringLiteral("batman"));
  EXPECT_EQ(queries_, 0) << "no search before the pause";
  ASSERT_EVENTUALLY(view->page() == Page::results);
  EXPECT_EQ(queries_, 1) << "one search, for the whole text";
  EXPECT_EQ(listed(*view), (QStringList{"fig-000002", "fig-000003"}));
  EXPECT_FALSE(view->banner()->isVisibleTo(view.get()));

  view->searchField()->selectAll();
  QTest::keyClick(view->searchField(), Qt::Key_Delete);
  EXPECT_EQ(view->page(), Page::prompt);
  EXPECT_TRUE(model_.catalogResults().isEmpty()) << "cleared without waiting";

  type(*view, QStringLiteral("   "));
  // Waits out the whole pause plus a margin, since a search wrongly started by the spaces would
  // not show before then.
  QTest::qWait(MinifigCatalogListView::kSearchPauseMs + test::timeBound(100));
  EXPECT_EQ(view->page(), Page::prompt);
  EXPECT_EQ(queries_, 1) << "a blank text lists nothing";
}

TEST_F(MinifigCatalogListViewTest, ASetNumberShowsItsFiguresUnderABannerAndASetWithoutFiguresShowsNone) {
  auto view = makeView();
  view->show();
  type(*view, QStringLiteral("6000"));
  ASSERT_EVENTUALLY(view->page() == Page::results);
  EXPECT_EQ(listed(*view), QStringList{"fig-000001"});
  ASSERT_TRUE(view->banner()->isVisibleTo(view.get()));
  EXPECT_EQ(view->bannerLabel()->text(),
            localizedFormat(QStringLiteral("minifig.catalog.inSet.%@"), {QStringLiteral("Police Station")}));

  type(*view, QStringLiteral("6004"));  // a set the catalog holds, with no minifigures
  // Both conditions are needed. Loading is still false during the pause, so that alone would pass
  // too early, and the second query is counted before its results have landed.
  ASSERT_EVENTUALLY(queries_ == 2 && !model_.isLoadingCatalog());
  EXPECT_EQ(view->page(), Page::noResults);
  // The set is matched by name even though it lists no figures, so the match alone must not bring
  // up the banner.
  EXPECT_EQ(model_.matchedSetName(), QStringLiteral("Orphan Set"));
  EXPECT_FALSE(view->banner()->isVisible());
}

TEST_F(MinifigCatalogListViewTest, ThemeAndSmartCollectionListingsStayWhenTheViewAppearsOrTheUserTypes) {
  // The listing is filled before the view exists. Waiting past the pause then shows that the empty
  // search field does not replace it with the prompt.
  model_.browseTheme(2);  // Police, with Harbor below it
  ASSERT_EVENTUALLY(!model_.isLoadingCatalog());
  auto view = makeView();
  view->show();
  QTest::qWait(MinifigCatalogListView::kSearchPauseMs + test::timeBound(100));
  EXPECT_EQ(view->page(), Page::results);
  EXPECT_EQ(listed(*view), (QStringList{"fig-000002", "fig-000001"}));

  model_.setSmartCollection(true);
  model_.setCatalogResults({{QStringLiteral("fig-000003"), QStringLiteral("Batman 2019"), 6, std::nullopt}});
  // Taken after the theme listing has loaded, so the comparison below covers the typing alone.
  const int before = queries_;
  type(*view, QStringLiteral("police"));
  QTest::qWait(MinifigCatalogListView::kSearchPauseMs + test::timeBound(100));
  EXPECT_EQ(queries_, before);
  EXPECT_EQ(view->page(), Page::results);
  EXPECT_EQ(listed(*view), QStringList{"fig-000003"});
}

TEST_F(MinifigCatalogListViewTest, WithoutACatalogASearchOverAnEmptyListFindsNothing) {
  withCatalog_ = false;
  auto view = makeView();
  view->show();
  type(*view, QStringLiteral("police"));
  // The missing catalog is still asked for once, and the search has to end in the no-results page
  // instead of staying in the loading state.
  ASSERT_EVENTUALLY(queries_ == 1 && !model_.isLoadingCatalog());
  EXPECT_EQ(view->page(), Page::noResults);
}

TEST_F(MinifigCatalogListViewTest, EveryCopyNotOnTheWishlistMarksItsFigureAsOwned) {
  store_.minifig(QStringLiteral("fig-000001"), false, true);  // in the trash, still owned
  store_.minifig(QStringLiteral("fig-000002"), true);         // wished for only
  store_.minifig(QString());                                  // no figure number
  auto view = makeView();
  view->show();
  ASSERT_EVENTUALLY_EQ(model_.ownedMinifigNums(), QSet<QString>{QStringLiteral("fig-000001")});

  // The figures are listed before the next copy is saved, so its mark has to reach rows already in
  // the model.
  type(*view, QStringLiteral("batman"));
  ASSERT_EVENTUALLY(view->page() == Page::results);
  store_.minifig(QStringLiteral("fig-000003"));
  store_.view().save();
  ASSERT_EVENTUALLY_EQ(model_.ownedMinifigNums(),
                       (QSet<QString>{QStringLiteral("fig-000001"), QStringLiteral("fig-000003")}));
  // Row 1 is fig-000003, now owned through the new copy. Row 0 is fig-000002, whose one copy is
  // wish-listed, so it stays unmarked.
  const QModelIndex batman2019 = view->rows()->index(1, MinifigCatalogTableModel::figureNumColumn);
  ASSERT_EQ(batman2019.data(MinifigCatalogTableModel::kIdRole), QStringLiteral("fig-000003"));
  EXPECT_TRUE(batman2019.data(MinifigCatalogTableModel::kOwnedRole).toBool());
  EXPECT_FALSE(view->rows()->index(0, 0).data(MinifigCatalogTableModel::kOwnedRole).toBool());
}

TEST_F(MinifigCatalogListViewTest, CardsAndTableRowsChooseTheFigureAndShowTheWindowsChoice) {
  model_.setGridView(false);
  auto view = makeView();
  view->show();
  type(*view, QStringLiteral("batman"));
  ASSERT_EVENTUALLY(view->page() == Page::results);
  ASSERT_TRUE(view->table()->isVisible());

  view->table()->selectRow(1);
  ASSERT_TRUE(selected_);
  EXPECT_EQ(selected_->name, QStringLiteral("Batman 2019"));
  view->table()->clearSelection();
  EXPECT_FALSE(selected_);

  // A figure chosen elsewhere is the selected card and, while listed, the selected row.
  const Figure batman{QStringLiteral("fig-000002"), QStringLiteral("Batman"), 5, std::nullopt};
  view->showSelectedMinifig(batman);
  EXPECT_EQ(view->grid()->selectedKey(), QStringLiteral("fig-000002"));
  EXPECT_EQ(view->table()->selectedKey(), QStringLiteral("fig-000002"));
  // The cleared selection left selected_ empty, so a callback echoed by showSelectedMinifig would
  // be caught here.
  EXPECT_FALSE(selected_) << "showing the choice does not choose again";

  model_.setGridView(true);
  ASSERT_TRUE(view->grid()->isVisible());
  const QModelIndex second = view->rows()->index(1, MinifigCatalogTableModel::nameColumn);
  // visualRect gives viewport coordinates, so the click goes to the viewport and not to the grid
  // itself. It lands on a figure other than the one shown as chosen, so the callback must report a
  // new choice.
  QTest::mouseClick(view->grid()->viewport(), Qt::LeftButton, {}, view->grid()->visualRect(second).center());
  ASSERT_TRUE(selected_);
  EXPECT_EQ(selected_->figNum, QStringLiteral("fig-000003"));
}

}  // namespace
