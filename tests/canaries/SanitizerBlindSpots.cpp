// Races that the rules of scripts/sanitizers/tsan.supp hide, one per test. scripts/sanitize.sh tsan
// runs each in a process of its own after the canaries and expects no report: they show what a
// passing run cannot vouch for (docs/FUZZING.md, the rule table). A report here means a rule no
// longer hides that kind of race: the test then belongs with the canaries.

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pellworth {
namespace {

// Spins until `flag` is set. The load is relaxed, so nothing the sanitizer sees orders what the
// other thread did before the store after what this one does next.
void waitUnordered(const std::atomic<bool>& flag) {
  while (!flag.load(std::memory_order_relaxed)) std::this_thread::yield();
}

// called_from_lib:libQt6Core.so: the worker's copy of the characters is a memcpy made inside Qt
// Core, which the rule leaves out, so the main thread's write in place races it unseen.
TEST(ThreadSanitizerBlindSpot, AQStringWrittenInPlaceWhileAWorkerCopiesIt) {
  QString text(64, QLatin1Char('a'));
  std::atomic<bool> written{false};
  std::thread worker([&text, &written] {
    waitUnordered(written);
    QString copy = text;
    copy.detach();
  });
  text[0] = QLatin1Char('b');  // in place: the string is not shared yet
  written.store(true, std::memory_order_relaxed);
  worker.join();
}

// called_from_lib:libQt6Core.so: the list's old block is freed by a realloc inside Qt Core, so a
// read through a pointer into it afterwards (a use after free) goes unseen.
TEST(ThreadSanitizerBlindSpot, AWorkerReadsThroughAPointerIntoAListTheMainThreadGrows) {
  QList<int> values(4, 1);
  const int* first = values.constData();
  std::atomic<bool> grown{false};
  volatile int seen = 0;
  std::thread worker([first, &grown, &seen] {
    waitUnordered(grown);
    seen = *first;
  });
  values.resize(100000);
  grown.store(true, std::memory_order_relaxed);
  worker.join();
}

}  // namespace
}  // namespace pellworth
