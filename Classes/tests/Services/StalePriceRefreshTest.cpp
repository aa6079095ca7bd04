/*
 * Checks which owned sets count as stale for the automated price refresh and what one run of that
 * refresh then does. The tests put sets with dated guides into the fixture's store, run the
 * refresh on the service pool, and compare the requests the price services received, the guides
 * left in the store, the log and the in-progress flag. One test follows the result further,
 * through the set list model into the tool tip of the Value cell. Clock, credentials, call counts
 * and provider registry are shared fixture state, so a test must set them before it starts the run
 * that should see them.
 */
#include "CatalogSyncTestSupport.h"
#include "Concurrency/ServiceThreads.h"
#include "FakePriceProvider.h"
#include "LogCapture.h"
#include "Pacing/DailyCallBudget.h"
#include "PoolFutures.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"

#include <QSemaphore>

using namespace pellworth;
using test::CatalogSyncTest;

namespace {

// Keeps the order of the entries, so a caller can check that the oldest come first; where the
// order is not fixed, the caller sorts the result itself.
QStringList numbersOf(const QList<CatalogSyncService::StaleEntry>& entries) {
  QStringList numbers;
  for (const auto& entry : entries) numbers.append(entry.setNumber);
  return numbers;
}

// Seven sets go in and five come out: "exactly-a-week" is not yet stale and "not-owned" has no
// copy. A set whose one copy is trashed is still listed.
TEST_F(CatalogSyncTest, StaleSetsAreOwnedSetsWithMissingUndatedOrWeekOldGuidesOldestFirst) {
  const qint64 week = CatalogSyncService::kStalenessSeconds;
  const ObjectID mixed = ownedSet("mixed");  // a fresh sold guide does not hide an old stock guide
  addGuide(mixed, QStringLiteral("bricklink"), "new", "sold", clock_.addSecs(-60));
  addGuide(mixed, QStringLiteral("bricklink"), "new", "stock", clock_.addDays(-10));
  // The oldest guide decides: the one from six days ago is fresh, the one from eight days ago is
  // past the week, so the set is stale and its entry carries the eight-day date.
  const ObjectID sixAndEight = ownedSet("six-and-eight");
  addGuide(sixAndEight, QStringLiteral("bricklink"), "new", "sold", clock_.addDays(-6));
  addGuide(sixAndEight, QStringLiteral("bricklink"), "used", "sold", clock_.addDays(-8));
  // A guide whose age equals the limit still counts as fresh; it must be older than
  // kStalenessSeconds to make its set stale.
  const ObjectID exactlyAWeek = ownedSet("exactly-a-week");
  addGuide(exactlyAWeek, QStringLiteral("bricklink"), "new", "sold", clock_.addSecs(-week));
  const ObjectID undated = ownedSet("undated");
  addGuide(undated, QStringLiteral("bricklink"), "new", "sold", std::nullopt);
  ownedSet("unpriced");
  ownedSet("trashed-only", {std::nullopt}, true);
  ownedSet("not-owned", {});

  const auto entries = sync_.staleEntries();
  QStringList numbers = numbersOf(entries);
  ASSERT_EQ(numbers.size(), 5);
  QStringList distant = numbers.mid(0, 3);  // equal dates: any order
  distant.sort();
  EXPECT_EQ(distant, (QStringList{"trashed-only", "undated", "unpriced"}));
  EXPECT_EQ(numbers.mid(3), (QStringList{"mixed", "six-and-eight"}));
  // A set without guides and a guide without a date both get distantPast() as their oldest fetch,
  // which sorts them ahead of any dated set.
  EXPECT_EQ(entries[0].oldestFetch, CatalogSyncService::distantPast());
  EXPECT_EQ(entries[3].oldestFetch, clock_.addDays(-10));
  EXPECT_EQ(entries[4].oldestFetch, clock_.addDays(-8));
  EXPECT_EQ(entries[4].objectID, sixAndEight);
}

// An import keeps a number the catalog lacks ("99999-9", "10497" without its "-1"); the daily
// refresh does not price it as if it were a known set. Without a catalog nothing can be told.
TEST_F(CatalogSyncTest, StaleSetsAreOnlySetsTheCatalogHolds) {
  ownedSet("6000-1");
  ownedSet("99999-9", {std::nullopt}, false, false);
  ownedSet("10497", {std::nullopt}, false, false);
  EXPECT_EQ(numbersOf(sync_.staleEntries()), (QStringList{"6000-1"}));
  // The service asks for the catalog again on the next call, so the change takes effect without
  // building a new service. The check against the catalog then drops out and the two unknown
  // numbers come back as well.
  catalog_ = nullptr;
  QStringList all = numbersOf(sync_.staleEntries());
  all.sort();
  EXPECT_EQ(all, (QStringList{"10497", "6000-1", "99999-9"}));
}

class StaleRefreshTest : public CatalogSyncTest {
 protected:
  // Writes the count straight into the defaults under the key of the fixture's current day. The
  // key has to match the one the budget reads, or the run would start from a count of zero.
  void setBrickLinkCountToday(qint64 count) {
    prices_.defaults.set(QStringLiteral("DailyCallBudget.bricklink.%1").arg(DailyCallBudget::dayString(prices_.now)),
                         count);
  }
  // Runs the refresh on a service thread while the main thread turns its event loop, and returns
  // once the run is over, so a test can check the store right after it. An exception from the run
  // is thrown again here.
  void refresh() {
    test::await(test::runOnPool(servicePool(), [&] { sync_.refreshStalePrices(); }));
  }
};

// The cases build on each other and their order matters: the first prices one of three sets, so
// the second finds two stale and prices none, and the third prices those two. That is why nothing
// is stale after the loop.
TEST_F(StaleRefreshTest, BrickLinkStopsAtTheSoftCap) {
  useBrickLink();
  ownedSet("1-1");
  ownedSet("2-1");
  ownedSet("3-1");
  // With 3999 calls counted, one more request makes 4000 and the run stops before the second set;
  // with 4000 it stops before the first.
  const struct {
    qint64 countToday;
    int requests;
    const char* logLine;
  } cases[] = {
      {3999, 1,
       "Stopping automated price refresh: BrickLink soft cap reached (4000/4000). Refreshed 1 of 3 stale sets."},
      {4000, 0,
       "Stopping automated price refresh: BrickLink soft cap reached (4000/4000). Refreshed 0 of 2 stale sets."},
      {3000, 2, nullptr},  // the two sets still stale
  };
  for (const auto& c : cases) {
    setBrickLinkCountToday(c.countToday);
    // The provider's request list grows over the whole test, so a case counts the difference.
    const int before = prices_.requests().size();
    test::LogCapture log;
    refresh();
    EXPECT_EQ(prices_.requests().size() - before, c.requests) << c.countToday;
    if (c.logLine) {
      EXPECT_EQ(log.count(QLatin1String(c.logLine)), 1) << log.text().toStdString();
    }
  }
  EXPECT_TRUE(sync_.staleEntries().isEmpty());
}

// A refresh the day's calls cut short says so in the Value cell of each set it left unasked, with
// when it goes on, in the words the price card uses; a set it priced, or another day, says nothing.
TEST_F(StaleRefreshTest, SetsTheDaysCallsLeftUnaskedSayWhyInTheirValueCell) {
  UserDefaults listDefaults(prices_.folder.filePath(QStringLiteral("list.json")));
  SetListViewModel list([] { return std::shared_ptr<RebrickableCatalog>(); }, listDefaults, &view());
  CollectionSetListModel model(list, view());
  model.setPriceNote([this](const QString& number) { return sync_.refreshSkipNote(number); });
  // One BrickEconomy call is left at 99, so one set is priced and two get a note; at 100 none is
  // left and all three do. BrickLink at 3999 has one call before its soft cap, which gives two
  // notes again.
  const struct {
    const char* service;
    qint64 countToday;
    int notes;  // of three sets
    const char* note;
  } cases[] = {
      {"brickeconomy", 99, 2, "Today's BrickEconomy requests are used up. Prices can be loaded again tomorrow."},
      {"brickeconomy", 100, 3, "Today's BrickEconomy requests are used up. Prices can be loaded again tomorrow."},
      {"bricklink", 3999, 2,
       "The daily price refresh stopped before today's last BrickLink requests, which are kept for the prices you "
       "load yourself. It goes on tomorrow."},
      {"brickeconomy", 0, 0, nullptr},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.service) + " " + std::to_string(c.countToday));
    // Removes the copies and the catalog sets of the case before, so the three sets added below
    // are the whole list and the whole stale set.
    ManagedObjectContext& clearing = reader();
    for (const auto& copy : clearing.fetch<BrickSet>(FetchRequest(BrickSet::entityName())))
      clearing.deleteObject(copy.get());
    for (const auto& set : clearing.fetch<CatalogSet>(FetchRequest(CatalogSet::entityName())))
      clearing.deleteObject(set.get());
    clearing.save();
    // Both credentials are cleared before one is set, so a case cannot fall back on the service
    // the previous case used.
    prices_.brickEconomyToken = QString();
    prices_.brickLinkFields.clear();
    if (QLatin1String(c.service) == QLatin1String("bricklink")) {
      useBrickLink();
    } else {
      prices_.brickEconomyToken = QStringLiteral("token");
    }
    prices_.defaults.set(
        QStringLiteral("DailyCallBudget.%1.%2").arg(QLatin1String(c.service), DailyCallBudget::dayString(prices_.now)),
        c.countToday);
    QSet<QString> numbers;
    // The counter rises with each number, not with each case: the first case gets 1-1, 2-2 and
    // 3-3, the second 1-4, 2-5 and 3-6. No number returns, so a skip note from an earlier case
    // cannot be taken for one of this case.
    for (int i = 1; i <= 3; ++i) numbers.insert(QStringLiteral("%1-%2").arg(i).arg(++round));
    for (const QString& number : std::as_const(numbers)) ownedSet(number);
    refresh();
    const auto shown = [&] {
      QSet<QString> found;
      for (int row = 0; row < model.rowCount(); ++row) found.insert(model.setRow(row)->setNumber.value_or(QString()));
      return found;
    };
    // Waiting for the end of loading is not enough, as the model may still show the rows of the
    // case before; the numbers must match too. They are compared as a set because the row order
    // does not matter here.
    ASSERT_TRUE(test::waitFor([&] { return !model.isLoading() && shown() == numbers; }, 10000));
    QStringList notes;
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex cell = model.index(row, CollectionSetListModel::ValueColumn);
      const QString note = cell.data(Qt::ToolTipRole).toString();
      if (note.isEmpty()) continue;
      EXPECT_EQ(cell.data().toString(), QStringLiteral("N/A"));
      notes.append(note);
    }
    EXPECT_EQ(notes.size(), c.notes) << notes.join(u'\n').toStdString();
    if (c.note) {
      for (const QString& note : notes) EXPECT_EQ(note, QString::fromUtf8(c.note));
    }
    const QString skipped = model.setRow(0)->setNumber.value_or(QString());
    clock_ = clock_.addDays(1);
    EXPECT_EQ(sync_.refreshSkipNote(skipped), std::nullopt) << "the next day's refresh asks again";
    // Puts the day back, so the next case runs on the same day as this one.
    clock_ = clock_.addDays(-1);
  }
}

TEST_F(StaleRefreshTest, WithoutAServiceNothingIsAsked) {
  ownedSet("1-1");
  test::LogCapture log;
  refresh();
  EXPECT_EQ(log.count(QStringLiteral("sync: No pricing provider with valid credentials configured")), 1);
  // A run that ends early for lack of a service must also clear the flag, or later runs would be
  // skipped as already in progress.
  EXPECT_FALSE(sync_.isRefreshingStalePrices());
}

// The first run fails for both sets yet asks for both, which gives two requests. It leaves them
// stale, so the second run asks again and fills them; the 20-day-old guide of the second set is
// replaced, not kept beside the new one.
TEST_F(StaleRefreshTest, OtherServicesRefreshEverySetAndAFailureDoesNotStopTheRun) {
  prices_.brickEconomyToken = QStringLiteral("token");
  const ObjectID first = ownedSet("1-1");
  const ObjectID second = ownedSet("2-1");
  addGuide(second, QStringLiteral("brickeconomy"), "new", "sold", clock_.addDays(-20));
  prices_.failing = true;
  refresh();
  EXPECT_EQ(prices_.requests().size(), 2);
  prices_.failing = false;
  refresh();
  EXPECT_EQ(guideKeys(first), (QStringList{"brickeconomy new|sold", "brickeconomy used|sold"}));
  EXPECT_EQ(guideKeys(second), (QStringList{"brickeconomy new|sold", "brickeconomy used|sold"}));
  EXPECT_TRUE(sync_.staleEntries().isEmpty());
}

TEST_F(StaleRefreshTest, ABulkServiceAnswersForAllSetsInOneRequest) {
  auto bulk = std::make_shared<test::FakePriceProvider>(QStringLiteral("bulkshop"), PricingCapability::bulkLookup(),
                                                        true, prices_.defaults);
  bulk->answer = [this](const QStringList&) {
    QList<PriceResult> results;
    for (const char* number : {"1-1", "9-9"}) {  // 2-1 is left out, 9-9 was not asked for
      PriceResult r;
      r.setNumber = QString::fromLatin1(number);
      r.condition = PricingCondition::new_;
      r.guideType = PricingGuideType::sold;
      r.providerName = QStringLiteral("bulkshop");
      r.fetchDate = clock_;
      results.append(r);
    }
    return results;
  };
  registry_ = std::make_unique<PricingProviderRegistry>(QList<PricingProviderRegistry::ProviderPtr>{bulk});
  const ObjectID first = ownedSet("1-1");
  const ObjectID second = ownedSet("2-1");
  refresh();
  ASSERT_EQ(bulk->requests().size(), 1);
  // The order of the numbers inside the batch is not part of the check.
  QStringList asked = bulk->requests().first();
  asked.sort();
  EXPECT_EQ(asked, (QStringList{"1-1", "2-1"}));
  EXPECT_EQ(guideKeys(first), QStringList{"bulkshop new|sold"});
  EXPECT_TRUE(guideKeys(second).isEmpty());
  // The unasked 9-9 in the answer must not create a catalog set, so the two owned sets stay the
  // only ones.
  EXPECT_EQ(count<CatalogSet>(), 2);
}

TEST_F(StaleRefreshTest, AFailedBulkRequestStoresNothingAndEndsTheRun) {
  auto bulk = std::make_shared<test::FakePriceProvider>(QStringLiteral("bulkshop"), PricingCapability::bulkLookup(),
                                                        true, prices_.defaults);
  bulk->answer = [](const QStringList&) -> QList<PriceResult> { throw std::runtime_error("HTTP 503"); };
  registry_ = std::make_unique<PricingProviderRegistry>(QList<PricingProviderRegistry::ProviderPtr>{bulk});
  const ObjectID set = ownedSet("1-1");
  // A 30-day-old guide makes the set stale and also shows that a failed batch does not delete what
  // it would have replaced.
  addGuide(set, QStringLiteral("bulkshop"), "new", "sold", clock_.addDays(-30));
  test::LogCapture log;
  refresh();
  EXPECT_EQ(log.count(QStringLiteral("sync: Bulk price refresh failed: HTTP 503")), 1);
  EXPECT_EQ(bulk->requests().size(), 1) << "no set-by-set requests after the failed batch";
  EXPECT_EQ(guideKeys(set), QStringList{"bulkshop new|sold"});
  EXPECT_FALSE(sync_.isRefreshingStalePrices());
}

TEST_F(StaleRefreshTest, ASecondRunWhileOneIsUnderWayReturnsAtOnce) {
  // The provider signals through the first semaphore that the run has reached it, then blocks on
  // the second, which holds the run open for as long as the test needs.
  QSemaphore entered, release;
  auto slow = std::make_shared<test::FakePriceProvider>(QStringLiteral("slowshop"), PricingCapability::bulkLookup(),
                                                        true, prices_.defaults);
  slow->answer = [&](const QStringList&) {
    entered.release();
    release.acquire();
    return QList<PriceResult>();
  };
  registry_ = std::make_unique<PricingProviderRegistry>(QList<PricingProviderRegistry::ProviderPtr>{slow});
  ownedSet("1-1");
  auto first = test::runOnPool(servicePool(), [&] { sync_.refreshStalePrices(); });
  ASSERT_TRUE(test::waitFor([&] { return entered.tryAcquire(); }, 10000));
  EXPECT_TRUE(sync_.isRefreshingStalePrices());
  test::LogCapture log;
  // Called directly on the main thread: if it waited for the first run, the test would hang,
  // because that run is let go only further down.
  sync_.refreshStalePrices();
  EXPECT_EQ(log.count(QStringLiteral("sync: Skipping refreshStalePrices: another run is already in progress")), 1);
  release.release();
  test::await(first);
  EXPECT_FALSE(sync_.isRefreshingStalePrices());
  EXPECT_EQ(slow->requests().size(), 1);
}

}  // namespace
