#include "EventuallyAssertions.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/WorkerContext.h"
#include "TimeBounds.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Minifigs/MinifigDetailView.h"
#include "Views/SetDetail/LazyTabContent.h"
#include "Views/SetDetail/SetDetailView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <thread>

using namespace pellworth;

namespace {

// A worker that holds the store's lock, as a long import's transaction does, until released.
// Were the window to read the store on its own thread meanwhile, it would wait for the release.
// A std::thread, joined: ThreadSanitizer sees a join, not QThread::wait.
class StoreHeldByWorker {
 public:
  explicit StoreHeldByWorker(ManagedObjectContext& view) {
    thread_ = std::thread(withWorkerContext(view, [this](ManagedObjectContext& writer) {
      writer.performInTransaction([this] {
        holding_.release();
        timedOut_ = !release_.tryAcquire(1, kHoldAtMostMs);
      });
    }));
    holding_.acquire();
  }
  ~StoreHeldByWorker() { release(); }

  // Whether the worker had to give the lock up on its own: something waited for it all along.
  bool release() {
    if (thread_.joinable()) {
      release_.release();
      thread_.join();
    }
    return !timedOut_;
  }

 private:
  static constexpr int kHoldAtMostMs = test::timeBound(10000);
  std::thread thread_;
  QSemaphore holding_;
  QSemaphore release_;
  std::atomic<bool> timedOut_ = false;
};

// A page of the detail column shown over a place of the sidebar.
enum class Page { none, catalogSet, ownedCopysCopiesTab, minifigsCopiesTab };

struct Place {
  const char* name;
  SidebarItem::Kind kind;
  Page page = Page::none;
};

// A record of each kind the store holds; a change names one of them.
struct Records {
  ObjectPtr copy;
  ObjectPtr trashed;
  ObjectPtr catalogSet;
  ObjectPtr wish;
  ObjectPtr figure;
  ObjectPtr smartCollection;
};

struct Change {
  const char* name;
  ObjectPtr Records::*record;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }
void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class StoreFollowersTest : public testing::TestWithParam<std::tuple<Place, Change>> {
 protected:
  void SetUp() override { shell_.viewContext = &store_.view(); }

  Records makeRecords() {
    Records records;
    records.catalogSet = store_.catalogSet(QStringLiteral("6002-1"));
    records.copy = store_.brickSet(records.catalogSet);
    records.trashed = store_.brickSet(records.catalogSet, true);
    records.wish = store_.wishlistItem(QStringLiteral("6002-1"));
    records.figure = store_.minifig(QStringLiteral("fig-000001"));
    records.smartCollection = store_.smartCollection(QStringLiteral("Castles"), QStringLiteral("sets"), 0);
    store_.view().save();
    return records;
  }

  void showPage(ContentView* content, Page page, const Records& records) {
    ContentViewModel* model = content->model();
    switch (page) {
      case Page::none: return;
      case Page::catalogSet:
        model->setSelectedCatalogSet(*shell_.openCatalog->setByNumber(QStringLiteral("6002-1")));
        return;
      case Page::ownedCopysCopiesTab: {
        model->setSelectedBrickSet(records.copy->objectID());
        auto* page = qobject_cast<SetDetailView*>(content->detailPage());
        ASSERT_NE(page, nullptr);
        page->model()->setSelectedTab(SetDetailView::DetailTab::inventory);
        ASSERT_TRUE(page->inventoryTab()->hasAppeared());
        return;
      }
      case Page::minifigsCopiesTab: {
        model->setSelectedMinifig(*shell_.openCatalog->minifig(QStringLiteral("fig-000001")));
        auto* page = qobject_cast<MinifigDetailView*>(content->detailPage());
        ASSERT_NE(page, nullptr);
        page->model()->setSelectedTab(MinifigDetailView::MinifigTab::inventory);
        ASSERT_TRUE(page->copiesTab()->hasAppeared());
        return;
      }
    }
  }

  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
};

// Every place of the main window follows the store after a save of any kind of record, however
// large, and none of them reads it on the window's thread: the window keeps turning while a worker
// holds the store.
TEST_P(StoreFollowersTest, AStoreChangeNeverHoldsTheWindowWhileAWorkerWrites) {
  const auto& [place, change] = GetParam();
  const Records records = makeRecords();
  TolvanMacApp app(shell_.services());
  app.start();
  ContentView* content = app.mainWindows().first()->contentView();
  content->model()->sidebarVM()->setSelectedItem(SidebarItem(place.kind));
  ASSERT_NO_FATAL_FAILURE(showPage(content, place.page, records));
  QTest::qWait(200);  // the place's first reads

  StoreHeldByWorker held(store_.view());
  const ObjectID changed = (records.*change.record)->objectID();
  ObjectChanges changes;
  changes.inserted = {changed};
  changes.updated = {changed};
  emit store_.view().objectsDidChange(changes);
  QTest::qWait(200);
  EXPECT_TRUE(held.release()) << place.name << " read the store on the window's thread after a change of "
                              << change.name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlaceAndRecord, StoreFollowersTest,
    testing::Combine(testing::Values(Place{"allSets", SidebarItem::Kind::allSets},
                                     Place{"favorites", SidebarItem::Kind::favorites},
                                     Place{"wishlist", SidebarItem::Kind::wishlist},
                                     Place{"recentlyAdded", SidebarItem::Kind::recentlyAdded},
                                     Place{"partsInProgress", SidebarItem::Kind::partsInProgress},
                                     Place{"trash", SidebarItem::Kind::trash},
                                     Place{"inventory", SidebarItem::Kind::inventory},
                                     Place{"allMinifigs", SidebarItem::Kind::allMinifigs},
                                     Place{"minifigWishlist", SidebarItem::Kind::minifigWishlist},
                                     Place{"catalogMinifigs", SidebarItem::Kind::catalogMinifigs},
                                     Place{"setPage", SidebarItem::Kind::catalogAll, Page::catalogSet},
                                     Place{"copysCopiesTab", SidebarItem::Kind::allSets, Page::ownedCopysCopiesTab},
                                     Place{"minifigPage", SidebarItem::Kind::catalogMinifigs, Page::minifigsCopiesTab}),
                     testing::Values(Change{"copy", &Records::copy}, Change{"trashedCopy", &Records::trashed},
                                     Change{"catalogSet", &Records::catalogSet}, Change{"wish", &Records::wish},
                                     Change{"figure", &Records::figure},
                                     Change{"smartCollection", &Records::smartCollection})),
    [](const testing::TestParamInfo<std::tuple<Place, Change>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
