/*
 * Checks that the warm-up waits for the event loop to turn before it does its work, has no window
 * visible once it reports its end, and never reports one after its owner is destroyed.
 */
#include "TimeBounds.h"
#include "Views/Shell/IdleWarmUp.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <algorithm>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace pellworth;

namespace {

bool anyWindowShown() {
  const auto windows = QApplication::topLevelWidgets();
  return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) { return window->isVisible(); });
}

TEST(IdleWarmUp, RunsOnLaterTurnsOfTheEventLoopAndShowsNothing) {
  QObject owner;
  bool done = false;
  warmUpFirstOpenings(&owner, [&] { done = true; });
  EXPECT_FALSE(done) << "nothing is done before the event loop turns";
  ASSERT_TRUE(test::waitFor([&] { return done; }, 20000));
  EXPECT_FALSE(anyWindowShown());
}

TEST(IdleWarmUp, StopsWhenItsOwnerIsGone) {
  auto owner = std::make_unique<QObject>();
  bool done = false;
  warmUpFirstOpenings(owner.get(), [&] { done = true; });
  QCoreApplication::processEvents();
  // One pass of events may have begun the work; the wait then gives a leftover step time to set
  // `done`.
  owner.reset();
  QTest::qWait(200);
  EXPECT_FALSE(done);
}

}  // namespace
