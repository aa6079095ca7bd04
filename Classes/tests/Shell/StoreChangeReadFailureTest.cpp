#include "Concurrency/ServiceThreads.h"
#include "EventuallyAssertions.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "TimeBounds.h"
#include "ViewModels/Inventory/TrashViewModel.h"
#include "ViewModels/Inventory/WishlistModel.h"
#include "ViewModels/Minifigs/MinifigDetailViewModel.h"
#include "ViewModels/SetDetail/CatalogSetDetailViewModel.h"
#include "ViewModels/Shell/StoreListModel.h"
#include "support/CollectionStoreFixture.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

// What a place shows, read without the store: a number of rows or records, and whether it says
// that a read failed.
struct Shown {
  std::shared_ptr<QObject> place;
  std::function<int()> count;
  std::function<bool()> saysReadFailed;  // none: the place keeps its count without saying so
};

struct Case {
  const char* name;
  const char* table;  // whose reads fail before the change
  std::function<Shown(ManagedObjectContext&)> open;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

CatalogSource noCatalog() {
  return [] { return std::shared_ptr<RebrickableCatalog>(); };
}

const Case kCases[] = {
    {"trash", "BrickSet",
     [](ManagedObjectContext& view) {
       auto trash = std::make_shared<TrashViewModel>(view);
       return Shown{trash, [trash] { return trash->count(); }, [trash] { return trash->list()->readFailure().has_value(); }};
     }},
    {"trashCount", "BrickSet",
     [](ManagedObjectContext& view) {
       auto count = std::make_shared<StoreCount>(
           view, FetchRequest(QStringLiteral("BrickSet"), Predicate::fromFormat(QStringLiteral("isTrashed == YES"))));
       return Shown{count, [count] { return count->value(); }, {}};
     }},
    {"wishlist", "WishlistItem",
     [](ManagedObjectContext& view) {
       auto list = std::make_shared<WishlistModel>(view, noCatalog());
       return Shown{list, [list] { return list->recordCount(); }, [list] { return list->loadFailure().has_value(); }};
     }},
    {"setPage", "WishlistItem",
     [](ManagedObjectContext& view) {
       RebrickableCatalog::CatalogSetResult set;
       set.setNum = QStringLiteral("6002-1");
       auto page = std::make_shared<CatalogSetDetailViewModel>(
           set, CatalogSetDetailViewModel::Environment{&view, noCatalog(), {}, {}, {}});
       // Toggled now, it would take the entry off rather than add a second one.
       return Shown{page, [page] { return int(page->isWishlisted()); }, {}};
     }},
    {"minifigPage", "MinifigCollectionItem",
     [](ManagedObjectContext& view) {
       auto page = std::make_shared<MinifigDetailViewModel>(
           RebrickableCatalog::CatalogMinifigResult{QStringLiteral("fig-000001"), {}, 0, {}},
           MinifigDetailViewModel::Environment{&view, noCatalog(), {}, nullptr});
       return Shown{page, [page] { return int(page->isWishlisted()); }, [page] { return page->readFailure().has_value(); }};
     }},
};

class StoreChangeReadFailureTest : public testing::TestWithParam<Case> {};

// A place reads again on a worker after a change; when that read fails, it keeps what it showed
// (read as none, a count of 0 or "not on the wishlist" would be acted on) and says so where it can.
TEST_P(StoreChangeReadFailureTest, AFailedReadAfterAChangeKeepsWhatThePlaceShows) {
  QTemporaryDir folder;
  test::CollectionStoreFixture store(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  store.brickSet(store.catalogSet(QStringLiteral("6002-1")), true);
  store.wishlistItem(QStringLiteral("6002-1"));
  store.minifig(QStringLiteral("fig-000001"), true);
  store.view().save();
  const Shown shown = GetParam().open(store.view());
  ASSERT_EQ(shown.count(), 1);

  test::failReads(store.container->storePath(), QString::fromLatin1(GetParam().table));
  // A new row of the failing table: its insert still passes, so the place has a change to follow.
  store.brickSet(nullptr, true);
  store.wishlistItem(QStringLiteral("6003-1"));
  store.minifig(QStringLiteral("fig-000001"), true);
  store.view().save();
  if (shown.saysReadFailed) {
    ASSERT_EVENTUALLY(shown.saysReadFailed());
  } else {
    ASSERT_TRUE(waitForPool(backgroundPool(), test::timeBound(5000)));
    QTest::qWait(20);  // the read's landing
  }
  EXPECT_EQ(shown.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryFollowingPlace, StoreChangeReadFailureTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
