#include "EventuallyAssertions.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace pellworth;

namespace {

// A worker that holds the store's lock, as a long import's transaction does, until released.
// Were the window to read the store on its own thread meanwhile, it would wait for the release.
class StoreHeldByWorker {
 public:
  explicit StoreHeldByWorker(ManagedObjectContext& view) : writer_(view.newBackgroundContext()) {
    writer_->moveToThread(nullptr);
    thread_.reset(QThread::create([this] {
      writer_->moveToThread(QThread::currentThread());
      writer_->performInTransaction([this] {
        holding_.release();
        timedOut_ = !release_.tryAcquire(1, kHoldAtMostMs);
      });
      writer_.reset();
    }));
    thread_->start();
    holding_.acquire();
  }
  ~StoreHeldByWorker() { release(); }

  // Whether the worker had to give the lock up on its own: something waited for it all along.
  bool release() {
    if (!thread_->isFinished()) release_.release();
    thread_->wait();
    return !timedOut_;
  }

 private:
  static constexpr int kHoldAtMostMs = 10000;
  std::shared_ptr<ManagedObjectContext> writer_;
  std::unique_ptr<QThread> thread_;
  QSemaphore holding_;
  QSemaphore release_;
  std::atomic<bool> timedOut_ = false;
};

struct Place {
  const char* name;
  SidebarItem::Kind kind;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class StoreFollowersTest : public testing::TestWithParam<Place> {
 protected:
  void SetUp() override { shell_.viewContext = &store_.view(); }

  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
};

// Every place of the main window follows the store after a save, however large, and none of them
// reads it on the window's thread: the window keeps turning while a worker holds the store.
TEST_P(StoreFollowersTest, AStoreChangeNeverHoldsTheWindowWhileAWorkerWrites) {
  const ObjectPtr copy = store_.brickSet(store_.catalogSet(QStringLiteral("10305-1")));
  store_.minifig(QStringLiteral("fig-000001"));
  store_.view().save();
  TolvanMacApp app(shell_.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  window->contentView()->model()->sidebarVM()->setSelectedItem(SidebarItem(GetParam().kind));
  QTest::qWait(200);  // the place's first reads

  StoreHeldByWorker held(store_.view());
  ObjectChanges changes;
  changes.inserted = {copy->objectID()};
  changes.updated = {copy->objectID()};
  emit store_.view().objectsDidChange(changes);
  QTest::qWait(200);
  EXPECT_TRUE(held.release()) << GetParam().name << " read the store on the window's thread";
}

INSTANTIATE_TEST_SUITE_P(EveryCollectionPlace, StoreFollowersTest,
                         testing::Values(Place{"allSets", SidebarItem::Kind::allSets},
                                         Place{"favorites", SidebarItem::Kind::favorites},
                                         Place{"wishlist", SidebarItem::Kind::wishlist},
                                         Place{"recentlyAdded", SidebarItem::Kind::recentlyAdded},
                                         Place{"partsInProgress", SidebarItem::Kind::partsInProgress},
                                         Place{"inventory", SidebarItem::Kind::inventory},
                                         Place{"allMinifigs", SidebarItem::Kind::allMinifigs},
                                         Place{"minifigWishlist", SidebarItem::Kind::minifigWishlist}),
                         [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

}  // namespace
