#pragma once

#include "TimeBounds.h"

#include <QTest>

#include <gtest/gtest.h>

// Waiting assertions for GoogleTest: the event loop runs until the condition holds or the time is up,
// and a condition that never holds fails the test. QTest's QTRY_* macros must not be used here: outside
// QTest::qExec their failure only returns from the test, which GoogleTest then counts as passed.
// The times are the Debug build's (TimeBounds.h).
#define ASSERT_EVENTUALLY_WITHIN(condition, milliseconds)                                                         \
  ASSERT_TRUE(::pellworth::test::waitFor([&]() -> bool { return static_cast<bool>(condition); }, (milliseconds))) \
      << "never held within " << ::pellworth::test::timeBound(milliseconds) << " ms: " #condition
#define ASSERT_EVENTUALLY(condition) ASSERT_EVENTUALLY_WITHIN(condition, 5000)
#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                       \
  do {                                                                                               \
    static_cast<void>(::pellworth::test::waitFor([&]() -> bool { return (actual) == (expected); })); \
    ASSERT_EQ(actual, expected) << "after waiting " << ::pellworth::test::timeBound(5000)            \
                                << " ms: " #actual " == " << #expected;                              \
  } while (false)
