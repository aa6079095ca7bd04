/*
 * Runs the launch checks against a fake catalog service, a defaults file in a temporary folder and
 * a settable clock, then reads the outcome from the flags, the service's counters and the stored
 * date. The fixture's members serve every `LaunchChecks` a test makes, so a flag or date left by
 * one run is still there for the next.
 */
#include "CatalogFixture.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/LaunchChecks.h"
#include "support/FakeCatalogDatabaseService.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

class LaunchChecksTest : public testing::Test {
 protected:
  LaunchChecks checks(std::shared_ptr<RebrickableCatalog> catalog, LaunchChecks::Hooks hooks = {}) {
    // Reads `now_` at each call, so a test can move the time on after the checks are made.
    if (!hooks.now) hooks.now = [this] { return now_; };
    return LaunchChecks(
        flags_, service_, defaults_, [catalog] { return catalog; }, hooks);
  }
  // Turns no event loop: the completion has to be called before the check returns.
  void runDaily(LaunchChecks& launch) {
    bool finished = false;
    launch.runDailyCatalogUpdateCheck([&] { finished = true; });
    EXPECT_TRUE(finished);
  }

  // Declared first because the defaults and the service take their paths from it.
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  test::FakeCatalogDatabaseService service_{dir_.path()};
  AppFlags flags_;
  QDateTime now_{QDate(2025, 3, 10), QTime(0, 1)};
  test::CatalogFixture fixture_;
};

TEST_F(LaunchChecksTest, ANewUserSeesTheOnboardingBeforeTheCatalogSetUp) {
  auto launch = checks(nullptr);
  launch.handleMainWindowAppear();
  EXPECT_TRUE(flags_.showOnboarding());
  EXPECT_FALSE(flags_.showCatalogSetup());
  // The onboarding closes (whether or not it stored that it was seen): the catalog check runs.
  launch.presentCatalogSetupIfNeeded();
  EXPECT_TRUE(flags_.showCatalogSetup());
}

TEST_F(LaunchChecksTest, TheSetUpShowsWithoutACatalogOrWithAnOldOne) {
  defaults_.set(QStringLiteral("hasSeenOnboarding"), true);
  checks(fixture_.open()).handleMainWindowAppear();
  EXPECT_FALSE(flags_.showCatalogSetup());
  EXPECT_FALSE(flags_.showOnboarding());

  fixture_.execute(QStringLiteral("PRAGMA user_version = 3"));
  checks(fixture_.open()).handleMainWindowAppear();
  EXPECT_TRUE(flags_.showCatalogSetup());

  // The run before raised the flag; without this reset the last expectation would pass whatever
  // the check did.
  flags_.setShowCatalogSetup(false);
  checks(nullptr).handleMainWindowAppear();
  EXPECT_TRUE(flags_.showCatalogSetup());
}

TEST_F(LaunchChecksTest, TheCatalogIsCheckedOncePerCalendarDayAndPrunedAtEveryStart) {
  auto launch = checks(fixture_.open());
  // Two minutes before `now_`, 23:59 against 00:01, yet on the previous calendar day, so a check
  // is due; a rule of 24 elapsed hours would skip it.
  defaults_.set(QStringLiteral("catalog.lastUpdateCheck"), QDateTime(QDate(2025, 3, 9), QTime(23, 59)).toUTC());
  runDaily(launch);
  EXPECT_EQ(service_.prunes, 1);
  EXPECT_EQ(service_.updateChecks, 1);
  EXPECT_EQ(defaults_.get<QDateTime>(QStringLiteral("catalog.lastUpdateCheck")), now_.toUTC());

  // Now 01:01 on the same day: the catalog is pruned again, but the update check is not repeated.
  now_ = now_.addSecs(3600);
  runDaily(launch);
  EXPECT_EQ(service_.prunes, 2);
  EXPECT_EQ(service_.updateChecks, 1);

  // A stored value that is no date counts as no check.
  defaults_.set(QStringLiteral("catalog.lastUpdateCheck"), QStringLiteral("yesterday"));
  service_.updateAvailable = true;
  service_.enterWorkingOnBuild = false;
  runDaily(launch);
  EXPECT_EQ(service_.updateChecks, 2);
  EXPECT_TRUE(service_.currentTask());
}

TEST_F(LaunchChecksTest, WithoutACatalogNothingIsPrunedOrStoredButThePriceRefreshStillRuns) {
  int reloads = 0;
  int refreshes = 0;
  LaunchChecks::Hooks hooks;
  hooks.reloadCredentials = [&] { ++reloads; };
  hooks.runPriceRefresh = [&](std::function<void()> done) {
    ++refreshes;
    done();
  };
  auto launch = checks(nullptr, hooks);
  bool finished = false;
  launch.runLaunchTasks([&] { finished = true; });
  EXPECT_TRUE(finished);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(service_.prunes, 0);
  EXPECT_EQ(service_.updateChecks, 0);
  // A date stored here would count as today's check and hold back a real one once a catalog is
  // there.
  EXPECT_FALSE(defaults_.contains(QStringLiteral("catalog.lastUpdateCheck")));
}

}  // namespace
