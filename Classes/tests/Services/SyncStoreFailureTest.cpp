#include "CatalogFixture.h"
#include "LogCapture.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ParameterNames.h"
#include "PriceServers.h"
#include "Services/CatalogSyncService.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

// The sync service over a store file whose writes a test can make fail, as a full disk or a
// damaged file would: what was stored before must stay, and the failure must be told.
class SyncStoreFailureTest : public testing::Test {
 protected:
  test::CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  QTemporaryDir folder_;
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  test::PriceServers prices_;
  std::unique_ptr<PricingProviderRegistry> registry_ = prices_.registry();
  CatalogSyncService sync_{persistence_,
                           {[this] { return catalog_; }, [this]() -> PricingProviderRegistry& { return *registry_; },
                            [this] { return prices_.now; }}};
  test::LogCapture log_;
  sqlite3* raw_ = nullptr;

  void SetUp() override {
    ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw_), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(raw_); }

  void refuseInserts(const QString& table, bool refuse = true) {
    const QString sql = refuse ? QStringLiteral(
                                     "CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     .arg(table)
                               : QStringLiteral("DROP TRIGGER refuse");
    ASSERT_EQ(sqlite3_exec(raw_, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  int count(const QString& entity) { return persistence_.newBackgroundContext()->count(FetchRequest(entity)); }

  void failReads(const QString& table) { test::failReads(raw_, table); }
};

TEST_F(SyncStoreFailureTest, ASetThatCannotBeSavedThrowsTheStoreErrorAndSyncsNoParts) {
  refuseInserts(CatalogSet::entityName());
  EXPECT_THROW(sync_.syncSet(QStringLiteral("6000-1")), ObjectStoreError);
  EXPECT_EQ(count(CatalogSet::entityName()), 0);
  EXPECT_EQ(count(CatalogSetPart::entityName()), 0);
  EXPECT_EQ(log_.count(QStringLiteral("Synced")), 0) << "the parts sync did not run";
}

// A set whose inventory could not be copied is no finished sync: the add that asked for it fails
// (its copy would have no checklist lines), and the set row stays for the next try.
void expectPartsFailure(CatalogSyncService& sync) {
  try {
    sync.syncSet(QStringLiteral("6000-1"));
    ADD_FAILURE() << "the sync reported success";
  } catch (const CatalogSyncService::SyncError& error) {
    EXPECT_EQ(error.kind(), CatalogSyncService::SyncError::Kind::syncFailed);
    EXPECT_TRUE(error.errorDescription().startsWith(QStringLiteral("Sync failed at parts: ")));
  }
}

TEST_F(SyncStoreFailureTest, PartsThatCannotBeSavedLeaveTheSetAndCanBeSyncedAgain) {
  // The lines are stored first, the parts and colours at the end: either failing keeps neither.
  for (const QString& refused : {CatalogSetPart::entityName(), CatalogPart::entityName()}) {
    SCOPED_TRACE(refused.toStdString());
    refuseInserts(refused);
    expectPartsFailure(sync_);
    const ObjectID id =
        persistence_.newBackgroundContext()->fetchObjectIDs(FetchRequest(CatalogSet::entityName())).value(0);
    EXPECT_EQ(log_.count(QStringLiteral("sync: Failed to sync parts for 6000-1: ")), 1);
    EXPECT_EQ(count(CatalogSet::entityName()), 1);
    EXPECT_EQ(count(CatalogPart::entityName()), 0) << "the block is stored whole or not at all";
    EXPECT_EQ(count(CatalogSetPart::entityName()), 0);

    refuseInserts(refused, false);
    EXPECT_EQ(sync_.syncSet(QStringLiteral("6000-1")), id);
    EXPECT_EQ(count(CatalogSetPart::entityName()), 5);
    // Back to a set without its parts for the next round.
    ASSERT_EQ(sqlite3_exec(raw_, "DELETE FROM CatalogSetPart; DELETE FROM CatalogPart", nullptr, nullptr, nullptr),
              SQLITE_OK);
    log_.clear();
  }
}

// A read of the stored parts, colours or lines that fails ends the parts sync with a logged error
// and makes nothing: read as "nothing stored", it would make every row a second time.
class SyncStoreReadFailureTest : public SyncStoreFailureTest, public testing::WithParamInterface<QString> {
 protected:
  // Counted on the test's own connection: the store's keeps the schema it read last.
  int rows(const QString& table) {
    return test::queryInteger(raw_, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
  }
};

TEST_P(SyncStoreReadFailureTest, EndsThePartsSyncWithoutMakingStoredRowsAgain) {
  sync_.syncSet(QStringLiteral("6000-1"));
  const QStringList tables = {CatalogPart::entityName(), CatalogColor::entityName(), CatalogSetPart::entityName()};
  QList<int> before;
  for (const QString& table : tables) before.append(rows(table));
  ASSERT_EQ(before.last(), 5);

  failReads(GetParam());
  expectPartsFailure(sync_);
  EXPECT_EQ(log_.count(QStringLiteral("sync: Failed to sync parts for 6000-1: ")), 1);
  for (int i = 0; i < tables.size(); ++i) {
    const QString table = tables[i] == GetParam() ? tables[i] + QStringLiteral("_rows") : tables[i];
    EXPECT_EQ(rows(table), before[i]) << table.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(StoredRows, SyncStoreReadFailureTest,
                         testing::Values(QStringLiteral("CatalogPart"), QStringLiteral("CatalogColor"),
                                         QStringLiteral("CatalogSetPart")),
                         test::TextCase());

TEST_F(SyncStoreFailureTest, GuidesThatCannotBeSavedKeepTheEarlierOnes) {
  const ObjectID set = sync_.syncSet(QStringLiteral("6000-1"));
  PriceResult result;
  result.setNumber = QStringLiteral("6000-1");
  result.providerName = QStringLiteral("brickeconomy");
  result.condition = PricingCondition::new_;
  result.guideType = PricingGuideType::sold;
  result.fetchDate = prices_.now.addDays(-9);
  sync_.persistPriceResults({result}, QStringLiteral("brickeconomy"), set);
  ASSERT_EQ(count(CachedPriceGuide::entityName()), 1);

  refuseInserts(CachedPriceGuide::entityName());
  result.fetchDate = prices_.now;
  sync_.persistPriceResults({result}, QStringLiteral("brickeconomy"), set);
  EXPECT_EQ(log_.count(QStringLiteral("sync: Failed to persist price results: ")), 1);
  const auto guides =
      persistence_.newBackgroundContext()->fetch<CachedPriceGuide>(FetchRequest(CachedPriceGuide::entityName()));
  ASSERT_EQ(guides.size(), 1) << "the replaced guide is not deleted either";
  EXPECT_EQ(guides.first()->lastFetchDate(), prices_.now.addDays(-9));
}

}  // namespace
