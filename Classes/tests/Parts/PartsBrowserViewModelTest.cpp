/*
 * Tests the model behind the parts browser: how its rows are loaded, narrowed and offered as
 * colour and category choices. Filter tests put rows in with setCatalogResults() and read
 * filteredItems() at once. Load tests call loadResults(), which takes the current category and
 * text to the catalog and finishes later, so they wait until isLoading() clears. The models of one
 * test share a settings file in a temporary directory, which lets a second model read what the
 * first one stored.
 */
#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "Model/AppSettingsKeys.h"
#include "UserDefaults.h"
#include "ViewModels/Parts/PartsBrowserViewModel.h"

#include <gtest/gtest.h>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;
using Row = PartsBrowserViewModel::CatalogBrowsePartResult;

namespace {

Row row(const QString& partNum, const QString& name, const QString& category, int colorID, const QString& colorName,
        const QString& hex = QStringLiteral("000000")) {
  Row result;
  result.partNum = partNum;
  result.name = name;
  result.categoryName = category;
  result.colorID = colorID;
  result.colorName = colorName;
  result.colorHex = hex;
  return result;
}

// A row's id is its part number and colour id, as in "3001-4", so one part in two colours counts
// as two rows.
QStringList ids(const QList<Row>& rows) {
  QStringList result;
  for (const Row& item : rows) result.append(item.id());
  return result;
}

// Keeps the order of the chips, so comparing with a list checks the sorting as well as the
// content.
QList<int> colorIDs(const QList<PartsBrowserViewModel::ColorInfo>& colors) {
  QList<int> result;
  for (const auto& color : colors) result.append(color.colorID);
  return result;
}

// The catalog fixture is shared by the suite; rows, flag and settings are made anew for each test,
// so stored settings don't leak from one test to the next.
class PartsBrowserViewModelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { catalogFixture_ = new test::CatalogFixture(); }
  static void TearDownTestSuite() { delete catalogFixture_; }

  std::unique_ptr<PartsBrowserViewModel> makeModel() {
    // The flag is read each time the model asks for the catalog, so a test can take the catalog
    // away from a model that already exists.
    return std::make_unique<PartsBrowserViewModel>([this] { return withCatalog_ ? catalogFixture_->open() : nullptr; },
                                                   defaults_);
  }

  // Bricks in red and blue, plates in red and white, a slope in blue only.
  const QList<Row> rows_{
      row("3001", "Brick 2 x 4", "Bricks", 4, "Red", "C91A09"),
      row("3001", "Brick 2 x 4", "Bricks", 1, "Blue", "0055BF"),
      row("3020", "Plate 2 x 4", "Plates", 4, "Red", "C91A09"),
      row("3020", "Plate 2 x 4", "Plates", 15, "White", "FFFFFF"),
      row("3039", "Slope 45 2 x 2 Brick", "Bricks Sloped", 1, "Blue", "0055BF"),
      row("1234567", "Tile 1 x 1", "Tiles", 4, "Red", "C91A09"),
  };
  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  bool withCatalog_ = true;
  QTemporaryDir dir_;
  // Must be declared after dir_: members are initialised in order of declaration, and this path is
  // built from the directory.
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
};

TEST_F(PartsBrowserViewModelTest, SearchTextNarrowsRowsExceptForElementIDs) {
  struct Case {
    QString text;
    QStringList expected;
  };
  const QStringList all = ids(rows_);
  // Words match inside other words: "brick 2 4" also finds 3039-1, whose only 4 is in "45", while
  // "2x4 brick" leaves it out because a joined size must match as a whole. "123456" would narrow
  // to part 1234567 if it were not taken for an element id; with a letter added, it is ordinary
  // text again and finds nothing.
  const QList<Case> cases{
      {QString(), all},
      {QStringLiteral("123456"), all},      // six digits: an element id, resolved by the catalog
      {QStringLiteral(" 12345678 "), all},  // eight digits, trimmed
      {QStringLiteral("1234"), {QStringLiteral("1234567-4")}},
      {QStringLiteral("123456a"), {}},
      {QStringLiteral("123456789"), {}},  // nine digits filter again
      {QStringLiteral("BRICK"), {"3001-4", "3001-1", "3039-1"}},
      {QStringLiteral(" brick "), {"3001-4", "3001-1", "3039-1"}},  // blanks at either end are no word
      {QStringLiteral("2x4 brick"), {"3001-4", "3001-1"}},          // words in any order, sizes joined
      {QStringLiteral("brick 2 4"), {"3001-4", "3001-1", "3039-1"}},
      {QStringLiteral("red brick"), {"3001-4"}},  // each word in any field
      {QStringLiteral("plate 2×4"), {"3020-4", "3020-15"}},
      {QStringLiteral("white"), {"3020-15"}},  // colour name
      {QStringLiteral("sloped"), {"3039-1"}},  // category name
  };
  auto model = makeModel();
  model->setCatalogResults(rows_);
  for (const Case& item : cases) {
    // One model runs through the cases, so each text must filter the full rows and not what the
    // previous text left.
    model->setSearchText(item.text);
    EXPECT_EQ(ids(model->filteredItems()), item.expected) << item.text.toStdString();
  }
}

TEST_F(PartsBrowserViewModelTest, FacetsAreNarrowedByTheOtherFilterOnly) {
  auto model = makeModel();
  model->setCatalogResults(rows_);
  model->setSearchText(QStringLiteral("plate"));
  EXPECT_EQ(colorIDs(model->availableColors()), (QList<int>{4, 1, 15}));  // text never narrows chips
  model->setSearchText({});

  // Blue leaves two rows, and the categories shrink to theirs. The colours stay complete, because
  // a colour choice doesn't narrow its own list; otherwise no second colour could be added.
  model->toggleColor(1);
  EXPECT_EQ(model->availableCategories(), (QStringList{"Bricks", "Bricks Sloped"}));
  EXPECT_EQ(colorIDs(model->availableColors()), (QList<int>{4, 1, 15}));
  EXPECT_EQ(ids(model->filteredItems()), (QStringList{"3001-1", "3039-1"}));

  // Now the colours shrink to those found among bricks, red and blue, so white goes. The rows must
  // pass both filters, which leaves only the blue brick.
  model->toggleCategory(QStringLiteral("Bricks"));
  EXPECT_EQ(colorIDs(model->availableColors()), (QList<int>{4, 1}));
  EXPECT_EQ(ids(model->filteredItems()), (QStringList{"3001-1"}));
  EXPECT_TRUE(model->hasActiveFilters());

  // A category without rows in the chosen colour keeps the colour and leaves nothing.
  model->toggleCategory(QStringLiteral("Bricks"));
  // Plates come in red and white only, yet blue stays selected.
  model->toggleCategory(QStringLiteral("Plates"));
  EXPECT_EQ(model->selectedColors(), QSet<int>{1});
  EXPECT_TRUE(model->filteredItems().isEmpty());

  model->clearFilters();
  EXPECT_FALSE(model->hasActiveFilters());
  // Clearing brings back the rows in their original order too, as the lists are compared item by
  // item.
  EXPECT_EQ(model->filteredItems(), rows_);
}

// The two filters are not alike: choosing a colour removes selected categories that have no row in
// it, while choosing a category leaves the selected colours alone.
TEST_F(PartsBrowserViewModelTest, ChoosingAColourDropsCategoriesItNoLongerOffers) {
  auto model = makeModel();
  model->setCatalogResults(rows_);
  model->toggleCategory(QStringLiteral("Bricks"));
  model->toggleCategory(QStringLiteral("Plates"));
  model->toggleColor(1);  // blue occurs among bricks only
  EXPECT_EQ(model->selectedCategories(), QSet<QString>{QStringLiteral("Bricks")});

  // Plates can be selected again although blue has none. White then replaces blue, and this time
  // Bricks is the category that goes.
  model->toggleCategory(QStringLiteral("Plates"));
  model->selectOnlyColor(15);  // white: plates only
  EXPECT_EQ(model->selectedColors(), QSet<int>{15});
  EXPECT_EQ(model->selectedCategories(), QSet<QString>{QStringLiteral("Plates")});
  EXPECT_EQ(ids(model->filteredItems()), (QStringList{"3020-15"}));
}

TEST_F(PartsBrowserViewModelTest, CategoriesSortByCodePointAndColoursByHueWithNeutralsLast) {
  // Chips sort by hue, the darker first at equal hue: 800000 before FF0000. FF0001 has a hue just
  // below 360 degrees, so it ends the colours instead of standing next to red. Greys with a slight
  // tint, such as 6C6E68, count as neutrals and follow from dark to light, with the unreadable
  // texts ahead of them.
  const QStringList hexes{"FFFFFF", "0000FF", "A0A5A9", "FF0001", "00FF00", "",        "6C6E68",
                          "FF0000", "05131D", "800000", "7F7F80", "zz",     "0x00FF00"};
  // Each row gets its own colour id, so the two spellings of green stay separate chips and their
  // order can be checked.
  QList<Row> rows;
  for (int i = 0; i < hexes.size(); ++i)
    rows.append(row(QString::number(i), QStringLiteral("Part"),
                    i % 2 ? QStringLiteral("bricks") : QStringLiteral("Tiles"), i, QString(), hexes[i]));
  auto model = makeModel();
  model->setCatalogResults(rows);
  QStringList sorted;
  for (const auto& color : model->availableColors()) sorted.append(color.hexCode);
  // Equal keys (the two greens, and black with the unreadable texts) keep their order.
  EXPECT_EQ(sorted, (QStringList{"800000", "FF0000", "00FF00", "0x00FF00", "05131D", "0000FF", "FF0001", "", "zz",
                                 "6C6E68", "7F7F80", "A0A5A9", "FFFFFF"}));
  // "T" is U+0054 and "b" is U+0062, so the capital comes first; a sort that ignores case would
  // put "bricks" first.
  EXPECT_EQ(model->availableCategories(), (QStringList{"Tiles", "bricks"}));
}

TEST_F(PartsBrowserViewModelTest, EqualAssignmentsRecomputeButDoNotNotify) {
  auto model = makeModel();
  model->setCatalogResults(rows_);
  model->setSearchText(QStringLiteral("plate"));
  // Attached after the first assignment, so only a signal from the repeated one would be counted.
  QSignalSpy changed(model.get(), &PartsBrowserViewModel::changed);
  model->setSearchText(QStringLiteral("plate"));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(model->filteredItems().size(), 2);
}

TEST_F(PartsBrowserViewModelTest, TableViewIsStoredOnEveryAssignmentAndRead) {
  EXPECT_FALSE(makeModel()->isTableView());
  defaults_.set(AppSettingsKeys::kPartsBrowserIsTableView, QStringLiteral("yes"));
  EXPECT_FALSE(makeModel()->isTableView());  // not a Boolean
  auto model = makeModel();
  // The model already reads false here, because the stored text is no Boolean. A setter that
  // skipped equal values would leave "yes" in the settings.
  model->setTableView(false);
  EXPECT_EQ(defaults_.get<bool>(AppSettingsKeys::kPartsBrowserIsTableView), false);
  model->setTableView(true);
  EXPECT_TRUE(makeModel()->isTableView());
}

TEST_F(PartsBrowserViewModelTest, LoadsACategoryOrAText) {
  auto model = makeModel();
  model->loadResults();  // all parts, no text: nothing to list, no query
  EXPECT_FALSE(model->isLoading());
  EXPECT_TRUE(model->catalogResults().isEmpty());

  model->setCurrentCategoryID(11);
  model->loadResults();
  // Loading is reported as soon as loadResults() returns, before any row has arrived.
  EXPECT_TRUE(model->isLoading());
  ASSERT_EVENTUALLY(!model->isLoading());
  ASSERT_FALSE(model->catalogResults().isEmpty());
  for (const Row& item : model->catalogResults()) EXPECT_EQ(item.categoryName, QStringLiteral("Bricks"));
  EXPECT_EQ(model->availableCategories(), QStringList{QStringLiteral("Bricks")});

  model->setCurrentCategoryID(std::nullopt);
  // Blanks count as no text. With no category either there is nothing to ask for, so the bricks
  // from the load before must be cleared, and without a loading phase.
  model->setSearchText(QStringLiteral("   "));
  model->loadResults();
  EXPECT_FALSE(model->isLoading());
  EXPECT_TRUE(model->catalogResults().isEmpty());
}

TEST_F(PartsBrowserViewModelTest, RowsFoundForTheTextAreAllShown) {
  auto model = makeModel();
  // The catalog finds the part by the words; the rows it found are not narrowed again.
  for (const char* text : {"  2x4 brick ", "brick 2 4", "  3001 "}) {
    model->setSearchText(QString::fromUtf8(text));
    model->loadResults();
    ASSERT_EVENTUALLY(!model->isLoading());
    ASSERT_FALSE(model->catalogResults().isEmpty()) << text;
    EXPECT_EQ(model->catalogResults().first().partNum, QStringLiteral("3001")) << text;
    // The text is still set, but these rows were loaded for it, so the model's own text filter
    // must not drop any of them.
    EXPECT_EQ(model->filteredItems(), model->catalogResults()) << text;
    // rowsText() is the trimmed text the rows belong to. It is also set when nothing was found, as
    // the last check shows, so an empty list can be told apart from one not loaded for this text.
    EXPECT_EQ(model->rowsText(), QString::fromUtf8(text).trimmed());
    EXPECT_FALSE(model->isCut());
  }
  model->setSearchText(QStringLiteral("no such part"));
  model->loadResults();
  ASSERT_EVENTUALLY(!model->isLoading());
  EXPECT_TRUE(model->catalogResults().isEmpty());
  EXPECT_EQ(model->rowsText(), QStringLiteral("no such part"));
}

TEST_F(PartsBrowserViewModelTest, ALoadPastTheLimitKeepsTheLimitAndSaysSo) {
  // Adds part 3001 in 1001 more colours, ids 1000 to 2000, which takes a search for "brick" past
  // the limit. The fixture is local so that the other tests' catalog stays small, and it stands
  // before the model, whose source refers to it.
  test::CatalogFixture fixture(
      {.extraRows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                   "INSERT INTO colors SELECT i, 'Colour ' || i, '123456', 0 FROM n;"
                                   "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                   "INSERT INTO inventory_parts SELECT 1, '3001', i, 1, 0, NULL FROM n;")});
  PartsBrowserViewModel model([&fixture] { return fixture.open(); }, defaults_);
  model.setSearchText(QStringLiteral("brick"));
  model.loadResults();
  ASSERT_EVENTUALLY(!model.isLoading());
  EXPECT_EQ(model.catalogResults().size(), PartsBrowserViewModel::kBrowseLimit);
  EXPECT_TRUE(model.isCut());
  // The mark belongs to the latest load: a search that stays under the limit clears it.
  model.setSearchText(QStringLiteral("plate"));
  model.loadResults();
  ASSERT_EVENTUALLY(!model.isLoading());
  EXPECT_FALSE(model.isCut());
}

TEST_F(PartsBrowserViewModelTest, WithoutACatalogTheRowsStayAndLoadingClears) {
  auto model = makeModel();
  model->setCatalogResults(rows_);
  withCatalog_ = false;
  model->setSearchText(QStringLiteral("brick"));
  model->loadResults();
  ASSERT_EVENTUALLY(!model->isLoading());
  // A catalog that can't be opened is not an empty result: the old rows stay, whereas a search
  // that finds nothing replaces them with none.
  EXPECT_EQ(model->catalogResults(), rows_);
}

TEST_F(PartsBrowserViewModelTest, AnOlderLoadThatFinishesLastIsDropped) {
  auto model = makeModel();
  QSemaphore release;
  // This load blocks until the semaphore is released, which makes it the older one that finishes
  // last. The second can only overtake it if loads run off the test's thread and don't wait for
  // one another.
  model->loadCatalogResults([&](const RebrickableCatalog&) {
    release.acquire();
    return QList<Row>{rows_[0]};
  });
  model->loadCatalogResults([&](const RebrickableCatalog&) { return QList<Row>{rows_[2]}; });
  // Loading clears while the first load is still blocked, so the state follows the newest load and
  // not the number still running.
  ASSERT_EVENTUALLY(!model->isLoading());
  EXPECT_EQ(ids(model->catalogResults()), QStringList{QStringLiteral("3020-4")});
  release.release();
  // Gives the late result time to arrive; had it been accepted, the rows would now show 3001-4.
  QTest::qWait(100);
  EXPECT_EQ(ids(model->catalogResults()), QStringList{QStringLiteral("3020-4")});
  EXPECT_FALSE(model->isLoading());
}

}  // namespace
