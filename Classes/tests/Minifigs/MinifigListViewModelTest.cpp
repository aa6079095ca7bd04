/*
 * Runs the minifig list's searches, theme browsing and display choices against a small catalog
 * with extra rows for the year filter. Loads finish in the background, so a test either waits for
 * the loading flag to drop or drains the pool and the event queue before it looks at the list. The
 * drained tests start several loads in a row and check that the newest request decides what is
 * shown. The catalog data is built once and shared, while models and settings are made anew for
 * each test.
 */
#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "EventuallyAssertions.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Minifigs/MinifigListViewModel.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

using namespace pellworth;
using CatalogMinifigResult = RebrickableCatalog::CatalogMinifigResult;
using SearchTerms = MinifigListViewModel::SearchTerms;

namespace {

// Figures whose first years tell the year filter apart: set 2015-1 (a year-like number) holds a
// 2015 figure and a 2016 one; three pilots first appear in 2016, 1999 and 2005.
const QString kExtraRows = QStringLiteral(R"sql(
UPDATE sets SET year = 2016 WHERE set_num = '2015-1';
INSERT INTO sets VALUES ('7001-1', 'Pilot Base', 1999, 1, 10, NULL), ('7002-1', 'Pilot Jet', 2005, 1, 10, NULL);
INSERT INTO minifigs VALUES ('fig-100001', 'Pilot Alpha', 3, NULL), ('fig-100002', 'Pilot Beta', 3, NULL),
  ('fig-100003', 'Pilot Gamma', 3, NULL);
INSERT INTO inventories VALUES (40, 1, '2015-1'), (41, 1, '7001-1'), (42, 1, '7002-1');
INSERT INTO inventory_minifigs VALUES (40, 'fig-000001', 1), (40, 'fig-100001', 1), (41, 'fig-100002', 1),
  (42, 'fig-100003', 1);
)sql");

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// the content.
QStringList figNums(const QList<CatalogMinifigResult>& rows) {
  QStringList numbers;
  for (const auto& row : rows) numbers.append(row.figNum);
  return numbers;
}

class MinifigListViewModelTest : public testing::Test {
 protected:
  // Runs once for the whole suite, so the extra rows are inserted a single time. The tests share
  // this data and must not change it.
  static void SetUpTestSuite() {
    catalogFixture_ = new test::CatalogFixture(test::CatalogFixture::Options{.fullText = false});
    catalogFixture_->execute(kExtraRows);
  }
  static void TearDownTestSuite() { delete catalogFixture_; }

  void SetUp() override { catalog_ = catalogFixture_->open(); }

  // The source looks at the flag each time it is called, not when the model is made. A test can
  // therefore take the catalog away from a model that already shows a list.
  std::unique_ptr<MinifigListViewModel> makeModel() {
    CatalogSource source = [this] { return withCatalog_ ? catalog_ : nullptr; };
    return std::make_unique<MinifigListViewModel>(source, defaults_);
  }

  // Runs a search for `text` and waits until its listing is shown.
  static void searchAndWait(MinifigListViewModel& model, const QString& text) {
    model.setSearchText(text);
    model.search();
    // On a timeout the assertion leaves this helper but not the calling test, whose next lines
    // still run; the first failure reported is the one to read.
    ASSERT_TRUE(test::waitFor([&] { return !model.isLoadingCatalog(); }, 5000));
  }

  // Lets every started load finish and deliver, so a late answer would show.
  static void drainLoads() {
    // The order matters: the pool has to be finished before its answers can be waiting in the
    // event queue. The second round of events catches what the first round posted.
    waitForPool(backgroundPool());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  static inline test::CatalogFixture* catalogFixture_ = nullptr;
  std::shared_ptr<RebrickableCatalog> catalog_;
  // While this is false the model's source hands out a null catalog.
  bool withCatalog_ = true;
  QTemporaryDir dir_;
  // The file lies in the temporary folder, so the folder has to be declared first.
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
};

TEST(MinifigSearchTermsTest, YearWordsAreTakenOutAndOnlyTheFirstFilters) {
  struct Case {
    QString text;
    SearchTerms expected;
  };
  // The cases fix the range of a year word: 1949 and 2100 are taken out, 1948 and 2101 stay in the
  // text. A sign, a leading zero, a fifth digit or a letter also keeps a word as text. "pilot 1999
  // 2005" leaves "pilot" and filters by 1999; 2005 is removed without effect.
  const QList<Case> cases = {
      {QStringLiteral("1985"), {QString(), 1985}},
      {QStringLiteral("pilot 1999 2005"), {QStringLiteral("pilot"), 1999}},
      {QStringLiteral("  space\tpilot\n2005  "), {QStringLiteral("space pilot"), 2005}},
      {QStringLiteral("1949 2100"), {QString(), 1949}},
      {QStringLiteral("0999 2101 +123 1948"), {QStringLiteral("0999 2101 +123 1948"), std::nullopt}},
      {QStringLiteral("+199 19999 20x5"), {QStringLiteral("+199 19999 20x5"), std::nullopt}},
      {QStringLiteral("fig-001234"), {QStringLiteral("fig-001234"), std::nullopt}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MinifigListViewModel::parseSearchTerms(c.text), c.expected) << c.text.toStdString();
  }
}

TEST_F(MinifigListViewModelTest, SearchListsSetFiguresOrMatchesNarrowedToTheFirstYear) {
  struct Case {
    QString text;
    QStringList figures;
    std::optional<QString> setName;
  };
  // A figure's year is that of its earliest set. Set 2015-1 was moved to 2016 and holds fig-000001
  // and fig-100001, but the first already appeared in 2015, so "2016" lists just the second. For
  // "pilot", Beta is shortest and leads; Alpha and Gamma are equally long and follow in that
  // order.
  const QList<Case> cases = {
      // A set number: that set's figures (latest inventory), by name.
      {QStringLiteral("6000"), {QStringLiteral("fig-000001")}, QStringLiteral("Police Station")},
      // A set without figures: nothing listed, but the set is named.
      {QStringLiteral("6004"), {}, QStringLiteral("Orphan Set")},
      // A year alone is a year even where it is also a set number: no set is named.
      {QStringLiteral("2015"), {QStringLiteral("fig-000002"), QStringLiteral("fig-000001")}, std::nullopt},
      {QStringLiteral("2016"), {QStringLiteral("fig-100001")}, std::nullopt},
      // Only year words: the whole catalog, narrowed to the year.
      {QStringLiteral("1999"), {QStringLiteral("fig-100002")}, std::nullopt},
      // Names that start with the word, shorter first.
      {QStringLiteral("pilot"),
       {QStringLiteral("fig-100002"), QStringLiteral("fig-100001"), QStringLiteral("fig-100003")},
       std::nullopt},
      {QStringLiteral("pilot 1999 2005"), {QStringLiteral("fig-100002")}, std::nullopt},
      {QStringLiteral("pilot 2005"), {QStringLiteral("fig-100003")}, std::nullopt},
      // Figures without a known first year never match a year.
      {QStringLiteral("batman 2019"), {}, std::nullopt},
  };
  // One model runs through the cases in turn, so leftovers show too: the set name found for "6000"
  // must give way to the next one and be gone by the time a year is searched.
  auto model = makeModel();
  for (const Case& c : cases) {
    searchAndWait(*model, c.text);
    EXPECT_EQ(figNums(model->catalogResults()), c.figures) << c.text.toStdString();
    EXPECT_EQ(model->matchedSetName(), c.setName) << c.text.toStdString();
    EXPECT_TRUE(model->hasActiveQuery());
  }
}

TEST_F(MinifigListViewModelTest, FirstYearsOfTheLastListingReplaceTheEarlierOnes) {
  auto model = makeModel();
  searchAndWait(*model, QStringLiteral("pilot"));
  // Alpha gets 2016 because its set, 2015-1, counts by its stored year and not by its number.
  const QHash<QString, int> pilots = {
      {QStringLiteral("fig-100001"), 2016}, {QStringLiteral("fig-100002"), 1999}, {QStringLiteral("fig-100003"), 2005}};
  EXPECT_EQ(model->yearCache(), pilots);

  // The theme's figures replace the map; a figure without sets gets no entry.
  model->browseTheme(2);
  ASSERT_TRUE(test::waitFor([&] { return !model->isLoadingCatalog(); }, 5000));
  EXPECT_EQ(figNums(model->catalogResults()),
            (QStringList{QStringLiteral("fig-000002"), QStringLiteral("fig-000001")}));
  const QHash<QString, int> police = {{QStringLiteral("fig-000001"), 2015}, {QStringLiteral("fig-000002"), 2015}};
  EXPECT_EQ(model->yearCache(), police);

  searchAndWait(*model, QStringLiteral("hyphen"));
  EXPECT_EQ(figNums(model->catalogResults()), QStringList{QStringLiteral("fig-001234")});
  // The one figure found has no first year, so the map is emptied and does not keep the theme's
  // entries.
  EXPECT_TRUE(model->yearCache().isEmpty());
}

TEST_F(MinifigListViewModelTest, BlankSearchClearsTheListAndKeepsTheFirstYears) {
  auto model = makeModel();
  searchAndWait(*model, QStringLiteral("6000"));
  ASSERT_FALSE(model->catalogResults().isEmpty());
  const QHash<QString, int> years = model->yearCache();

  model->setSearchText(QStringLiteral(" \t\n "));
  model->search();
  // Checked without a wait: a blank search starts no load and has cleared the list by the time it
  // returns.
  EXPECT_FALSE(model->isLoadingCatalog());
  EXPECT_TRUE(model->catalogResults().isEmpty());
  EXPECT_EQ(model->matchedSetName(), std::nullopt);
  EXPECT_FALSE(model->hasActiveQuery());
  EXPECT_EQ(model->yearCache(), years);
}

TEST_F(MinifigListViewModelTest, WithoutACatalogTheListStaysAndLoadingEnds) {
  auto model = makeModel();
  searchAndWait(*model, QStringLiteral("pilot"));
  // From here on the source gives no catalog. The three pilots listed before must stay, and the
  // loading flag must still drop, or the wait in the next search would time out.
  withCatalog_ = false;
  searchAndWait(*model, QStringLiteral("batman"));
  EXPECT_EQ(model->catalogResults().size(), 3);
  model->browseTheme(2);
  ASSERT_TRUE(test::waitFor([&] { return !model->isLoadingCatalog(); }, 5000));
  EXPECT_EQ(model->catalogResults().size(), 3);
}

TEST_F(MinifigListViewModelTest, ALoadFinishingAfterANewerOneIsDropped) {
  auto model = makeModel();
  model->setSearchText(QStringLiteral("pilot"));
  model->search();
  // A slow load started first, then a theme: only the theme's answer may be shown.
  model->loadCatalogResults([](const RebrickableCatalog&) {
    // Keeps this load busy for 200 ms so that its answer is likely to come after the theme's,
    // although it was started first.
    QThread::msleep(200);
    return QList<CatalogMinifigResult>{{QStringLiteral("fig-late"), QStringLiteral("Late"), 1, std::nullopt}};
  });
  model->setSearchText({});
  model->browseTheme(2);
  // Waits for the sleeping load as well. Checking as soon as the theme is listed would miss a late
  // answer that replaces it.
  drainLoads();
  EXPECT_FALSE(model->isLoadingCatalog());
  EXPECT_EQ(figNums(model->catalogResults()),
            (QStringList{QStringLiteral("fig-000002"), QStringLiteral("fig-000001")}));
  EXPECT_EQ(model->browsingThemeID(), 2);

  // A blank search drops a running theme load too.
  model->browseTheme(2);
  // The text was emptied further up, so this is a blank search. It leaves the theme at once, and
  // the theme's answer must not fill the list again.
  model->search();
  drainLoads();
  EXPECT_TRUE(model->catalogResults().isEmpty());
  EXPECT_EQ(model->browsingThemeID(), std::nullopt);
}

TEST_F(MinifigListViewModelTest, TheBrowsersEmptyTextRunKeepsATheme) {
  auto model = makeModel();
  model->setSearchText({});
  model->browseTheme(2);
  // With an empty text this call keeps the theme, whereas search() with a blank text drops it, as
  // the test above shows.
  model->searchForEditedText();
  drainLoads();
  EXPECT_EQ(model->browsingThemeID(), 2);
  EXPECT_TRUE(model->hasActiveQuery());
  EXPECT_EQ(model->catalogResults().size(), 2);

  // Typing leaves the theme for a search.
  model->setSearchText(QStringLiteral("pilot"));
  model->searchForEditedText();
  drainLoads();
  EXPECT_EQ(model->browsingThemeID(), std::nullopt);
  EXPECT_EQ(model->catalogResults().size(), 3);

  // A smart collection keeps its list whatever is typed.
  model->setSmartCollection(true);
  // Removes the three pilots first, so whatever is listed at the end could come from nothing but
  // the typed text.
  model->setCatalogResults({});
  model->setSearchText(QStringLiteral("batman"));
  model->searchForEditedText();
  drainLoads();
  EXPECT_TRUE(model->isSmartCollection());
  EXPECT_TRUE(model->catalogResults().isEmpty());
}

TEST_F(MinifigListViewModelTest, SmartCollectionModeDropsTheSetBanner) {
  auto model = makeModel();
  searchAndWait(*model, QStringLiteral("6000"));
  ASSERT_EQ(model->matchedSetName(), QStringLiteral("Police Station"));
  // With the text gone, the active query reported below is owed to the smart collection mode
  // alone.
  model->setSearchText({});
  model->setSmartCollection(true);
  EXPECT_EQ(model->matchedSetName(), std::nullopt);
  EXPECT_TRUE(model->hasActiveQuery());
}

TEST_F(MinifigListViewModelTest, GridChoiceStartsFromTheStoredBooleanAndIsAlwaysWritten) {
  const QString key = QStringLiteral("minifigCatalog.isGridView");
  struct Case {
    QVariant stored;
    bool grid;
  };
  // A stored boolean is followed and anything else falls back to the grid: the text "no" and the
  // number 0 are not read as false.
  for (const Case& c : {Case{QVariant(), true}, Case{QVariant(false), false}, Case{QVariant(true), true},
                        Case{QVariant(QStringLiteral("no")), true}, Case{QVariant(0), true}}) {
    // Clears the value left by the case before, which the case with nothing stored depends on.
    defaults_.remove(key);
    if (c.stored.isValid()) defaults_.set(key, c.stored);
    EXPECT_EQ(makeModel()->isGridView(), c.grid) << c.stored.toString().toStdString();
  }

  defaults_.remove(key);
  auto model = makeModel();
  // The grid is already the starting choice here, so this shows that the value is written even
  // when it changes nothing.
  model->setGridView(true);
  EXPECT_EQ(defaults_.get<bool>(key), true);
  model->setGridView(false);
  EXPECT_EQ(makeModel()->isGridView(), false);
}

// Two new values give two signals. Setting the same values again, or switching off a mode that is
// already off, must stay silent.
TEST_F(MinifigListViewModelTest, ObserversHearOnlyOfChanges) {
  auto model = makeModel();
  int changes = 0;
  QObject::connect(model.get(), &MinifigListViewModel::changed, [&] { ++changes; });
  const QSet<QString> owned = {QStringLiteral("fig-000001")};
  model->setOwnedMinifigNums(owned);
  model->setSearchText(QStringLiteral("x"));
  EXPECT_EQ(changes, 2);
  model->setOwnedMinifigNums(owned);
  model->setSearchText(QStringLiteral("x"));
  model->setSmartCollection(false);
  EXPECT_EQ(changes, 2);
}

}  // namespace
