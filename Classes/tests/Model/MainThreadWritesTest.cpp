#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "HeldWorker.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ViewModels/SetDetail/CatalogSetDetailViewModel.h"
#include "support/HeldWriteTransaction.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace pellworth;

namespace {

// Generous: a write that waits for the worker waits its whole hold (seconds), one that does not
// returns in a few milliseconds.
constexpr qint64 kPromptMs = 1000;

// A collection store (a file, or in memory) with two wishlist entries, and a worker that holds
// one long write transaction open on it, as the collection import does.
class BusyStore {
 public:
  explicit BusyStore(bool inFile)
      : persistence_(inFile ? folder_.filePath(QStringLiteral("Pellworth.sqlite"))
                            : PersistentContainer::inMemoryStorePath()) {
    kept_ = entry(QStringLiteral("100-1"), QStringLiteral("Kept"));
    doomed_ = entry(QStringLiteral("200-1"), QStringLiteral("Doomed"));
    view().save();
  }
  ~BusyStore() {
    worker_.reset();
    for (QThreadPool* pool : sharedPools()) waitForPool(*pool);
  }

  ManagedObjectContext& view() { return persistence_.viewContext(); }
  const std::shared_ptr<WishlistItem>& kept() const { return kept_; }
  const std::shared_ptr<WishlistItem>& doomed() const { return doomed_; }
  std::shared_ptr<WishlistItem> entry(const QString& number, const QString& name) {
    const auto item = view().insert<WishlistItem>();
    item->setSetNumber(number);
    item->setSetName(name);
    return item;
  }
  // Read from a context of its own, once no transaction holds the store.
  std::optional<QString> storedName(const QString& number) {
    const auto items = persistence_.newBackgroundContext()->fetch<WishlistItem>(FetchRequest(
        WishlistItem::entityName(), Predicate::fromFormat(QStringLiteral("setNumber == %@"), {number})));
    if (items.isEmpty()) return std::nullopt;
    return items.first()->setName().value_or(QString());
  }

  bool holdLongTransaction() {
    worker_ = test::holdWriteTransaction(persistence_);
    return worker_->holds();
  }
  bool workerStillHolds() { return worker_->holds(); }
  void commitWorker() {
    worker_->finish();
    QTest::qWait(0);  // the view context takes the worker's save in
  }

  PersistenceController& persistence() { return persistence_; }

 private:
  QTemporaryDir folder_;
  PersistenceController persistence_;
  std::shared_ptr<WishlistItem> kept_;
  std::shared_ptr<WishlistItem> doomed_;
  std::unique_ptr<test::HeldWorker> worker_;
};

std::optional<QString> failureOf(const std::function<void()>& write) {
  try {
    write();
    return std::nullopt;
  } catch (const ObjectStoreError& error) {
    EXPECT_EQ(error.code(), ObjectStoreError::Code::Save) << error.message().toStdString();
    return error.message();
  }
}

// One main-thread write. `prepare` runs before the worker holds the store; `write` returns what
// failed; `stored` tells whether the write is in the store; `keepsPending` whether a failed write
// leaves its change pending in the view context for the next try.
struct Write {
  const char* name;
  std::function<void(BusyStore&)> prepare;
  std::function<std::optional<QString>(BusyStore&)> write;
  std::function<bool(BusyStore&)> stored;
  bool keepsPending = true;
};

}  // namespace

// While a worker holds a long write transaction (a collection import), a write that the main
// thread starts fails at once with the store busy instead of freezing the window for the
// transaction's length, and changes neither the store nor what the window shows; once the worker
// has committed, the same write goes through.
TEST(MainThreadWrites, NeverWaitForAnotherContextsLongTransaction) {
  test::CatalogFixture catalogFile;
  const std::shared_ptr<RebrickableCatalog> catalog = catalogFile.open();
  std::unique_ptr<CatalogSetDetailViewModel> page;
  std::optional<QString> pageFailure;

  const QList<Write> writes{
      {"a save of an insert", [](BusyStore& store) { store.entry(QStringLiteral("300-1"), QStringLiteral("New")); },
       [](BusyStore& store) { return failureOf([&] { store.view().save(); }); },
       [](BusyStore& store) { return store.storedName(QStringLiteral("300-1")).has_value(); }},
      {"a save of an update", [](BusyStore& store) { store.kept()->setSetName(QStringLiteral("Renamed")); },
       [](BusyStore& store) { return failureOf([&] { store.view().save(); }); },
       [](BusyStore& store) { return store.storedName(QStringLiteral("100-1")) == QStringLiteral("Renamed"); }},
      {"a save of a delete", [](BusyStore& store) { store.view().deleteObject(store.doomed().get()); },
       [](BusyStore& store) { return failureOf([&] { store.view().save(); }); },
       [](BusyStore& store) { return !store.storedName(QStringLiteral("200-1")).has_value(); }},
      {"a main-thread transaction", [](BusyStore&) {},
       [](BusyStore& store) {
         return failureOf([&] {
           store.view().performInTransaction([&] {
             store.entry(QStringLiteral("400-1"), QStringLiteral("Batch"));
             store.view().save();
           });
         });
       },
       [](BusyStore& store) { return store.storedName(QStringLiteral("400-1")).has_value(); }, false},
      {"the set page's wishlist toggle",
       [&](BusyStore& store) {
         CatalogSetDetailViewModel::Environment environment;
         environment.viewContext = &store.view();
         environment.catalog = [catalog] { return catalog; };
         environment.newBackgroundContext = [&store] { return store.persistence().newBackgroundContext(); };
         page = std::make_unique<CatalogSetDetailViewModel>(*catalog->setByNumber(QStringLiteral("6001-1")),
                                                            environment);
       },
       [&](BusyStore&) {
         QSignalSpy errors(page.get(), &CatalogSetDetailViewModel::errorOccurred);
         page->toggleWishlist();
         pageFailure = errors.isEmpty() ? std::nullopt : std::optional(errors.first().at(1).toString());
         // What the page shows is what the store holds.
         EXPECT_EQ(page->isWishlisted(), !pageFailure.has_value());
         return pageFailure;
       },
       [](BusyStore& store) { return store.storedName(QStringLiteral("6001-1")).has_value(); }, false},
  };

  for (const bool inFile : {true, false}) {
    for (const Write& write : writes) {
      SCOPED_TRACE(std::string(write.name) + (inFile ? " to a store file" : " to a store in memory"));
      {
        BusyStore store(inFile);
        write.prepare(store);
        ASSERT_TRUE(store.holdLongTransaction());

        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> failure = write.write(store);
        EXPECT_LT(clock.elapsed(), kPromptMs);
        EXPECT_TRUE(store.workerStillHolds()) << "the write waited for the worker's transaction";
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure, QStringLiteral("The changes could not be saved: the collection is busy with another "
                                           "change. Try again when it has finished."));
        EXPECT_EQ(store.view().hasChanges(), write.keepsPending);

        store.commitWorker();
        EXPECT_TRUE(store.storedName(QStringLiteral("900-1")).has_value());
        EXPECT_FALSE(write.stored(store));
        EXPECT_EQ(store.storedName(QStringLiteral("100-1")), QStringLiteral("Kept"));
        EXPECT_EQ(store.storedName(QStringLiteral("200-1")), QStringLiteral("Doomed"));

        EXPECT_EQ(write.write(store), std::nullopt);
        EXPECT_TRUE(write.stored(store));
        EXPECT_FALSE(store.view().hasChanges());
        page.reset();
      }
    }
  }
}
