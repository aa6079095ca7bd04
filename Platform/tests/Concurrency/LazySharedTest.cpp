#include "Concurrency/LazyShared.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

using pellworth::LazyShared;

// Opens 1, 2, ... in turn; the opening named `held` waits inside until released, like a slow
// file open.
struct Opener {
  int held = 1;
  std::atomic<int> opened = 0;
  QSemaphore entered;
  QSemaphore release;

  std::shared_ptr<int> open() {
    const int number = ++opened;
    if (number == held) {
      entered.release();
      release.tryAcquire(1, pellworth::test::timeBound(10000));
    }
    return std::make_shared<int>(number);
  }
};

std::chrono::milliseconds bound(int milliseconds) {
  return std::chrono::milliseconds(pellworth::test::timeBound(milliseconds));
}

// A caller (the main thread) asking while another thread opens is not held by that opening; the
// first value opened is the one kept.
TEST(LazyShared, ACallerIsNotHeldWhileAnotherThreadOpens) {
  Opener opener;
  LazyShared<int> shared([&] { return opener.open(); });
  auto slow = std::async(std::launch::async, [&] { return *shared.get(); });
  ASSERT_TRUE(opener.entered.tryAcquire(1, pellworth::test::timeBound(10000)));

  auto asking = std::async(std::launch::async, [&] { return *shared.get(); });
  const bool answered = asking.wait_for(bound(5000)) == std::future_status::ready;
  opener.release.release();
  ASSERT_TRUE(answered) << "held while the other thread opened";
  EXPECT_EQ(asking.get(), 2);
  EXPECT_EQ(slow.get(), 2) << "the first value opened is kept";
  EXPECT_EQ(*shared.get(), 2);
  EXPECT_EQ(opener.opened, 2);
}

// A reset while an opening is under way (the file was replaced meanwhile) is not undone by that
// opening: what it opened is not kept, and it opens again.
TEST(LazyShared, AnOpeningUnderWayAtAResetIsNotKept) {
  Opener opener;
  LazyShared<int> shared([&] { return opener.open(); });
  auto slow = std::async(std::launch::async, [&] { return *shared.get(); });
  ASSERT_TRUE(opener.entered.tryAcquire(1, pellworth::test::timeBound(10000)));
  shared.reset();
  opener.release.release();
  EXPECT_EQ(slow.get(), 2);
  EXPECT_EQ(*shared.get(), 2);
}

}  // namespace
