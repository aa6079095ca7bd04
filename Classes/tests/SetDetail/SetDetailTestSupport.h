#pragma once

#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CatalogSyncService.h"
#include "Services/LegoInstructionsService.h"
#include "SilentServer.h"
#include "UserDefaults.h"
#include "ViewModels/SetDetail/CatalogSetDetailViewModel.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace pellworth::test {

// An instructions host that takes connections and never answers. Each lookup through lookup()
// asks for a set of its own, so none joins another's exchange, and waits out its time-out or its
// cancellation; close() ends every wait.
class SilentInstructionsHost {
 public:
  SilentInstructionsHost() {
    defaults_.set(AppSettingsKeys::kInstructionsEndpoint, server_.baseUrl() + QStringLiteral("/graphql"));
  }
  BookletLookup lookup() {
    return [this](const QString&, const CancellationToken& token) {
      return service_.instructions(QString::number(++asked_), token);
    };
  }
  int asked() const { return asked_; }
  void close() { server_.close(); }

 private:
  SilentServer server_;
  QTemporaryDir folder_;
  UserDefaults defaults_{folder_.filePath(QStringLiteral("UserDefaults.json"))};
  LegoInstructionsService service_{{nullptr, &defaults_}};
  std::atomic<int> asked_ = 0;
};

// The fixture catalog, a collection store in a temporary file (so a test can make its writes
// fail), a sync service over both and a booklet lookup the test answers.
class SetDetailTest : public testing::Test {
 protected:
  using Instruction = LegoInstructionsService::Instruction;

  CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  QTemporaryDir folder_;
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  CatalogSyncService sync_{persistence_, {[this] { return catalog_; }, {}, {}}};
  std::atomic<int> lookups_ = 0;
  // What the booklet lookup answers; it throws when `lookupFails`.
  QList<Instruction> booklets_;
  bool lookupFails_ = false;

  // Work a test left on the pool (an add or a lookup of a closed page) ends before the store,
  // catalog and sync service it uses go away.
  void TearDown() override {
    for (QThreadPool* pool : sharedPools()) waitForPool(*pool);
  }

  ManagedObjectContext& view() { return persistence_.viewContext(); }
  CatalogSource catalogSource() {
    return [this] { return catalog_; };
  }
  BookletLookup lookup() {
    return [this](const QString&, const CancellationToken&) {
      ++lookups_;
      if (lookupFails_) throw LegoInstructionsService::StatusError(503);
      return booklets_;
    };
  }

  // A page's surroundings: this store, catalog, sync service and booklet lookup.
  CatalogSetDetailViewModel::Environment pageEnvironment() {
    return {&view(), catalogSource(), [this](const QString& number) { return sync_.syncSet(number); }, lookup(),
            [this] { return persistence_.newBackgroundContext(); }};
  }

  static Instruction booklet(qint64 book, qint64 total, bool additional = false) {
    Instruction instruction;
    instruction.bookNumber = book;
    instruction.totalBooks = total;
    instruction.isAdditional = additional;
    instruction.pdfURL = QUrl(QStringLiteral("https://example.invalid/%1-%2.pdf").arg(book).arg(additional));
    instruction.coverImageURL = QStringLiteral("http://127.0.0.1:9/cover%1.png").arg(book);
    return instruction;
  }

  int count(const QString& entity, const QString& format = {}, const QVariantList& arguments = {}) {
    const Predicate predicate = format.isEmpty() ? Predicate() : Predicate::fromFormat(format, arguments);
    return persistence_.newBackgroundContext()->count(FetchRequest(entity, predicate));
  }

  // A copy of the set in the store, with its CatalogSet row made by the sync service.
  std::shared_ptr<BrickSet> ownedCopy(const QString& setNumber, bool trashed = false) {
    const ObjectID setID = sync_.syncSet(setNumber);
    QTest::qWait(0);  // the view context merges the background save
    const auto set = std::static_pointer_cast<CatalogSet>(view().existingObject(setID));
    auto copy = view().insert<BrickSet>();
    copy->setCatalogSet(set.get());
    copy->setIsTrashed(trashed);
    view().save();
    return copy;
  }

  // Makes every insert into `table` of the store file fail, as a full disk would.
  void refuseInserts(const QString& table, bool refuse = true) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
    const QString sql = refuse ? QStringLiteral(
                                     "CREATE TRIGGER refuse_%1 BEFORE INSERT ON \"%1\" "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     .arg(table)
                               : QStringLiteral("DROP TRIGGER refuse_%1").arg(table);
    EXPECT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
};

}  // namespace pellworth::test
