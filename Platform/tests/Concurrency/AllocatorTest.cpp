// Every block, whoever makes it, comes from mimalloc: a worker's free of the main thread's block
// (and the other way round) then takes no lock a preempted thread could hold. If the override
// silently fails (the library linked after libc, or dropped as unneeded), these fail.
#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#ifdef PELLWORTH_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

// One way of obtaining a block: the function makes one and tells whether it lies in mimalloc's
// heap, and the name identifies it in a failure message.
struct Maker {
  const char* name;
  std::function<bool()> madeByTheAllocator;
};

#ifdef PELLWORTH_MIMALLOC
// A null block counts as a failure, so an allocation that did not succeed cannot pass.
bool fromMimalloc(const void* block) { return block && mi_is_in_heap_region(block); }

bool mallocBlock(std::size_t size) {
  auto* block = static_cast<char*>(std::malloc(size));
  if (!block) return false;
  block[0] = 1;  // a block handed on unwritten draws a warning
  const bool ok = fromMimalloc(block);
  std::free(block);
  return ok;
}

bool smallMallocBlock() { return mallocBlock(48); }

// join() returns only after the thread has ended, so reading ok afterwards is no race.
bool onAThread(const std::function<bool()>& make) {
  bool ok = false;
  std::thread([&] { ok = make(); }).join();
  return ok;
}
#endif

TEST(Allocator, EveryWayOfMakingABlockUsesMimalloc) {
#ifndef PELLWORTH_MIMALLOC
  GTEST_SKIP() << "built with the sanitizer's allocator";
#else
  const Maker makers[] = {
      {"malloc", smallMallocBlock},
      {"a large malloc", [] { return mallocBlock(64 << 20); }},
      {"operator new", [] { return fromMimalloc(std::make_unique<char[]>(100).get()); }},
      {"an over-aligned operator new",
       [] {
         // An alignment of 128 exceeds the default of operator new, so make_unique takes the
         // overload with an alignment argument.
         struct alignas(128) Line {
           char bytes[128];
         };
         // The temporary unique_ptr lives to the end of the full expression, so the block is still
         // allocated while it is checked.
         return fromMimalloc(std::make_unique<Line>().get());
       }},
      {"aligned_alloc",
       [] {
         // The size is a multiple of the alignment, 4 times 64, as C11 first required of
         // aligned_alloc.
         void* block = std::aligned_alloc(64, 256);
         const bool ok = fromMimalloc(block);
         std::free(block);
         return ok;
       }},
      {"posix_memalign",
       [] {
         void* block = nullptr;
         const bool ok = posix_memalign(&block, 64, 256) == 0 && fromMimalloc(block);
         std::free(block);
         return ok;
       }},
      {"Qt's QByteArray", [] { return fromMimalloc(QByteArray(4096, 'x').constData()); }},
      {"Qt's QString", [] { return fromMimalloc(QString(300, u'x').constData()); }},
      {"SQLite", [] {
         void* block = sqlite3_malloc(200);
         const bool ok = fromMimalloc(block);
         sqlite3_free(block);
         return ok;
       }},
      {"a std::thread", [] { return onAThread(smallMallocBlock); }},
      {"Qt's pool", [] {
         bool ok = false;
         QThreadPool pool;
         pool.start([&] { ok = smallMallocBlock(); });
         // The task writes to the local ok by reference, so it must have finished before ok is
         // read.
         pool.waitForDone();
         return ok;
       }},
  };
  // EXPECT_TRUE carries on after a failure, so one run names each way that bypasses mimalloc.
  for (const Maker& maker : makers) EXPECT_TRUE(maker.madeByTheAllocator()) << maker.name;
#endif
}

TEST(Allocator, EmptiedPagesAreKeptASecondBeforeTheyGoBackToTheSystem) {
#ifndef PELLWORTH_MIMALLOC
  GTEST_SKIP() << "built with the sanitizer's allocator";
#else
  // The option is in milliseconds, so 1000 is the second in the test's name.
  EXPECT_EQ(mi_option_get(mi_option_decommit_delay), 1000);
#endif
}

}  // namespace
