#pragma once

#include <QTest>

namespace pellworth::test {

// How many times longer this build takes for the same work than the normal Debug build: code built
// with a sanitizer runs several times slower (ThreadSanitizer's most). Every wait of a test that
// bounds work by time is given in the Debug build's time and multiplied by this, so a sanitized
// build does not fail on time alone while the Debug build checks the bounds as written. A wait that
// something does NOT happen before a delay of the application's own stays as it is.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kBuildSlowdown = 10;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kBuildSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr int kBuildSlowdown = 10;
#elif __has_feature(address_sanitizer)
inline constexpr int kBuildSlowdown = 4;
#else
inline constexpr int kBuildSlowdown = 1;
#endif
#else
inline constexpr int kBuildSlowdown = 1;
#endif

// A bound of `ms` on work in the Debug build, in this build.
constexpr int timeBound(int ms) { return ms * kBuildSlowdown; }

// Runs the event loop until `condition` holds, at most timeBound(`ms`); whether it held.
template <typename Condition>
bool waitFor(Condition condition, int ms = 5000) {
  return QTest::qWaitFor(condition, timeBound(ms));
}

}  // namespace pellworth::test
