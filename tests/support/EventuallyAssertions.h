#pragma once

#include <QTest>

#include <gtest/gtest.h>

// Waiting assertions for GoogleTest: the event loop runs until the condition holds or the time is up,
// and a condition that never holds fails the test. QTest's QTRY_* macros must not be used here: outside
// QTest::qExec their failure only returns from the test, which GoogleTest then counts as passed.
#define ASSERT_EVENTUALLY_WITHIN(condition, milliseconds)                                              \
  ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition); }, (milliseconds))) \
      << "never held within " << (milliseconds) << " ms: " #condition
#define ASSERT_EVENTUALLY(condition) ASSERT_EVENTUALLY_WITHIN(condition, 5000)
#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                  \
  do {                                                                                          \
    static_cast<void>(QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, 5000)); \
    ASSERT_EQ(actual, expected) << "after waiting 5000 ms: " #actual " == " #expected;          \
  } while (false)
