/*
 * Tests theme search at two levels. The filter function is called directly on hand-made lists and
 * its results are compared as ordered ids. The view is then driven inside a stacked widget, where
 * showing and hiding its page decide when themes are loaded and dropped. The fixture hands the
 * view a catalog provider, a scene store and a callback that records chosen sidebar items, so a
 * test can check what reached the sidebar.
 */
#include "CatalogFixture.h"
#include "Model/AppSettingsKeys.h"
#include "UserDefaults.h"
#include "Views/Sets/ThemeBrowserView.h"
#include "Views/Sets/ThemeFilter.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;
using FlatThemeResult = RebrickableCatalog::FlatThemeResult;

namespace {

// Ids 5 to 7 have names with digits that look partly like years, to pin down what counts as a year
// word. The last two numbers of each row are the first and last year.
QList<FlatThemeResult> sampleThemes() {
  return {
      {1, QStringLiteral("City"), QStringLiteral("City"), 500, 2005, 2025},
      {2, QStringLiteral("Star Wars"), QStringLiteral("Star Wars"), 900, 1999, 2025},
      {3, QStringLiteral("Ultimate Collector Series"), QStringLiteral("Star Wars > Ultimate Collector Series"), 40,
       2000, 2024},
      {4, QStringLiteral("Classic Space"), QStringLiteral("Space > Classic Space"), 120, 1978, 1987},
      {5, QStringLiteral("1850s Wars"), QStringLiteral("Historic > 1850s Wars"), 3, 1998, 1999},
      {6, QStringLiteral("21st Century"), QStringLiteral("21st Century"), 2, 2001, 2001},
      {7, QStringLiteral("Town 19ab"), QStringLiteral("Town 19ab"), 1, 1985, 1985},
  };
}

// Keeps the order of the themes, so comparing ids checks sorting as well as matching.
QList<int> ids(const QList<FlatThemeResult>& themes) {
  QList<int> result;
  for (const auto& theme : themes) result.append(theme.id);
  return result;
}

}  // namespace

TEST(ThemeFilter, WordsMatchThePathAndYearWordsTheSpanOfYears) {
  struct Case {
    const char* search;
    QList<int> expected;
  };
  const Case cases[] = {
      {"", {1, 2, 3, 4, 5, 6, 7}},
      {"   ", {1, 2, 3, 4, 5, 6, 7}},
      {"star wars", {2, 3}},  // the sub-theme's path names its parent
      {"STAR   Wars", {2, 3}},
      {"1999", {2, 5}},  // first year at most 1999, last at least 1999
      {"2024 city", {1}},
      {"1999 2005", {1, 2, 3}},  // the last year word counts
      {"1850", {5}},             // not 19xx or 20xx: a text word
      {"21st", {6}},
      {"19ab", {7}},
      {"space 1980", {4}},
      {"space 1990", {}},
  };
  // The search text is printed on failure, since all cases share one assertion. For "space 1990"
  // the text matches id 4, but its years 1978 to 1987 leave out 1990, so nothing remains.
  for (const Case& c : cases) {
    EXPECT_EQ(ids(filterThemes(sampleThemes(), QString::fromUtf8(c.search))), c.expected) << c.search;
  }
  // Other white space does not split words.
  EXPECT_EQ(ids(filterThemes(sampleThemes(), QStringLiteral("star\twars"))), QList<int>{});
}

// Sub-themes named like a theme sort before it by path; the theme itself comes first, then the
// sub-themes of its name, then themes whose names start with it.
TEST(ThemeFilter, WholeNamesComeFirst) {
  const QList<FlatThemeResult> themes{
      {1, QStringLiteral("Technic"), QStringLiteral("Bionicle > Technic"), 4, 2001, 2003},
      {2, QStringLiteral("Technic Figures"), QStringLiteral("Collectible > Technic Figures"), 4, 2001, 2003},
      {3, QStringLiteral("Technic"), QStringLiteral("Education > Technic"), 4, 2001, 2003},
      {4, QStringLiteral("Technic"), QStringLiteral("Technic"), 900, 1977, 2025},
      {5, QStringLiteral("Supplemental"), QStringLiteral("Technic > Supplemental"), 90, 1977, 2025},
  };
  // Id 5 comes last because only its path contains the word. The leading space must not spoil the
  // whole-name match. The parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(ids(filterThemes(themes, QStringLiteral(" technic"))), (QList<int>{4, 1, 3, 2, 5}));
}

class ThemeBrowserTest : public ::testing::Test {
 protected:
  ThemeBrowserTest()
      : defaults_(folder_.filePath(QStringLiteral("defaults.json"))), scene_(QStringLiteral("scene-1"), defaults_) {}

  // The stack takes ownership of the view, and the first one added becomes the current page. The
  // lambda holds its own reference to the catalog, which may be null.
  ThemeBrowserView* makeView(std::shared_ptr<RebrickableCatalog> catalog) {
    auto* view = new ThemeBrowserView([catalog] { return catalog; }, scene_,
                                      [this](const SidebarItem& item) { selected_.append(item); });
    stack_.addWidget(view);
    return view;
  }

  // Order matters: the defaults file lies in the folder and the scene is built on the defaults.
  // The stack comes after them, so its views are destroyed while the scene still exists.
  QTemporaryDir folder_;
  UserDefaults defaults_;
  SceneStorage scene_;
  test::CatalogFixture fixture_;
  QStackedWidget stack_;
  QList<SidebarItem> selected_;
};

TEST_F(ThemeBrowserTest, LoadsWhenShownFiltersAndSelectsTheThemeInTheSidebar) {
  ThemeBrowserView* view = makeView(fixture_.open());
  EXPECT_TRUE(view->allThemes().isEmpty());
  stack_.show();
  // Read straight after show() with no event loop run, so loading has to finish while the view is
  // being shown.
  ASSERT_FALSE(view->allThemes().isEmpty());
  EXPECT_EQ(view->model()->rowCount(), view->allThemes().size());

  // The two words match different parts of one path, and filtering alone must not report a
  // selection.
  view->searchField()->setText(QStringLiteral("town harbor"));
  ASSERT_EQ(view->model()->rowCount(), 1);
  EXPECT_EQ(view->model()->index(0, ThemeBrowserModel::theme).data().toString(),
            QStringLiteral("Town > Police > Harbor"));
  EXPECT_TRUE(selected_.isEmpty());

  view->table()->selectRow(0);
  ASSERT_EQ(selected_.size(), 1);
  // The sidebar item carries the theme's own name, not its path.
  EXPECT_EQ(selected_[0], SidebarItem::catalogTheme(3, QStringLiteral("Harbor")));

  // Clearing the selection selects nothing.
  view->table()->clearSelection();
  EXPECT_EQ(selected_.size(), 1);
}

TEST_F(ThemeBrowserTest, SearchTextIsKeptPerWindowAndThemesAreReadAgainOnTheNextVisit) {
  ThemeBrowserView* view = makeView(fixture_.open());
  auto* other = new QWidget;
  stack_.addWidget(other);
  stack_.setCurrentWidget(view);
  stack_.show();
  view->setSearchText(QStringLiteral("castle"));
  EXPECT_EQ(scene_.get<QString>(AppSettingsKeys::kSceneThemeBrowserSearchText, {}), QStringLiteral("castle"));
  EXPECT_EQ(view->model()->rowCount(), 2);  // "Castle" and "castle"
  view->table()->selectRow(0);
  ASSERT_EQ(selected_.size(), 1);

  // Switching pages hides the view, which drops its themes. Coming back loads them again with no
  // row selected, and the callback must not run a second time.
  stack_.setCurrentWidget(other);
  EXPECT_TRUE(view->allThemes().isEmpty());
  stack_.setCurrentWidget(view);
  EXPECT_FALSE(view->allThemes().isEmpty());
  EXPECT_TRUE(view->table()->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(selected_.size(), 1);

  // Another view of the same window starts with the stored text.
  ThemeBrowserView* again = makeView(fixture_.open());
  EXPECT_EQ(again->searchText(), QStringLiteral("castle"));
}

TEST_F(ThemeBrowserTest, WithoutACatalogTheTableStaysEmpty) {
  // The provider returns a null pointer here. Showing the view must cope with that and still offer
  // its four columns.
  ThemeBrowserView* view = makeView(nullptr);
  stack_.show();
  EXPECT_EQ(view->model()->rowCount(), 0);
  EXPECT_EQ(view->model()->columnCount(), 4);
}
