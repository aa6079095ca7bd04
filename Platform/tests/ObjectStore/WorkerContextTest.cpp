/*
 * Runs work on a pool thread through `withWorkerContext` and checks that the context dies on the
 * thread that used it. The loop plays each order in which starter and work can end, with and
 * without an exception. The semaphore and the pool wait force that order, and atomics carry what
 * the work saw back to the test thread.
 */
#include "PoolFutures.h"
#include "ShopFixture.h"
#include "ShopModel.h"

#include "Concurrency/ServiceThreads.h"
#include "ObjectStore/PersistentContainer.h"
#include "ObjectStore/WorkerContext.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <type_traits>

using namespace pellworth;
using namespace pellworth::test;

namespace {

// Who ends first: the function that starts the work, or the work.
struct Ending {
  const char* name;
  bool workEndsFirst;
  bool workThrows;
};

constexpr Ending kEndings[] = {
    {"the starter returns while the work runs", false, false},
    {"the work ends before the starter returns", true, false},
    {"the work throws before the starter returns", true, true},
    {"the work throws after the starter returned", false, true},
};

TEST(WorkerContexts, AContextIsDestroyedOnTheThreadThatUsedItWhicheverSideEndsFirst) {
  // Only one side can hold the context: the starter cannot keep a copy of the work.
  using Work = decltype(withWorkerContext(std::declval<ManagedObjectContext&>(), [](ManagedObjectContext&) {}));
  static_assert(!std::is_copy_constructible_v<Work> && std::is_move_constructible_v<Work>);

  PersistentContainer container("Shop", shopModel(), PersistentContainer::inMemoryStorePath());
  Shop shop(container.viewContext());
  container.viewContext().save();
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    std::atomic<QThread*> usedOn = nullptr, destroyedOn = nullptr;
    std::atomic<int> counted = -1;
    QSemaphore starterReturned;
    const auto start = [&] {
      test::runOnPool(backgroundPool(), withWorkerContext(container.viewContext(), [&](ManagedObjectContext& context) {
                        // With no receiver object given, the functor runs directly in the thread
                        // that emits `destroyed`, so it records the destroying thread.
                        QObject::connect(&context, &QObject::destroyed,
                                         [&] { destroyedOn = QThread::currentThread(); });
                        usedOn = QThread::currentThread();
                        counted = context.count(FetchRequest("Copy"));
                        // Holds the work until `start` has returned, so the starter's temporaries
                        // are gone before the context is.
                        if (!ending.workEndsFirst) starterReturned.acquire();
                        if (ending.workThrows) throw std::runtime_error("failed");
                      }));
      if (ending.workEndsFirst) waitForPool(backgroundPool());
    };
    start();
    starterReturned.release();
    // The work captures this iteration's locals by reference, so it must be over before they are
    // read or leave scope.
    waitForPool(backgroundPool());

    EXPECT_EQ(counted, 4);
    ASSERT_NE(usedOn.load(), nullptr);
    EXPECT_NE(usedOn.load(), QThread::currentThread());
    EXPECT_EQ(destroyedOn.load(), usedOn.load());
  }
}

}  // namespace
