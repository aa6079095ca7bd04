/*
 * Checks a catalog database service through a fake: when it signals a new state, when it agrees to
 * start a build, and what it says about the catalog file. Builds start asynchronously, so the
 * tests wait for the build counter instead of reading it at once.
 */
#include "EventuallyAssertions.h"
#include "support/FakeCatalogDatabaseService.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using pellworth::CatalogBuildTask;
using State = pellworth::CatalogDatabaseService::State;
using pellworth::test::FakeCatalogDatabaseService;

namespace {

// The service already starts idle, so the first call is silent. Then 0.5 signals, its repeat does
// not, and 0.6 does: two signals in all.
TEST(CatalogDatabaseService, AnEqualStateTellsNoObserver) {
  QTemporaryDir folder;
  FakeCatalogDatabaseService service(folder.path());
  QSignalSpy changes(&service, &FakeCatalogDatabaseService::stateChanged);
  service.setState(State::idle());
  service.setState(State::working(QStringLiteral("Importing sets..."), 0.5));
  service.setState(State::working(QStringLiteral("Importing sets..."), 0.5));
  service.setState(State::working(QStringLiteral("Importing sets..."), 0.6));
  EXPECT_EQ(changes.count(), 2);
}

// Neither a working state nor a build task that has not finished lets a second build start over
// the same files.
TEST(CatalogDatabaseService, StartBuildRefusesWhileABuildRunsOrIsShownAsRunning) {
  QTemporaryDir folder;
  FakeCatalogDatabaseService service(folder.path());
  service.enterWorkingOnBuild = false;
  service.startBuild();
  const auto first = service.currentTask();
  ASSERT_TRUE(first);
  ASSERT_EVENTUALLY_EQ(service.buildsStarted, 1);

  service.setState(State::working(QStringLiteral("Done"), 1.0));
  service.startBuild();
  EXPECT_EQ(service.currentTask(), first);

  service.setState(State::completed());
  service.startBuild();
  const auto second = service.currentTask();
  EXPECT_NE(second, first);
  ASSERT_EVENTUALLY_EQ(service.buildsStarted, 2);

  // This is the opposite case: the state says idle, but the task has not finished. The task alone
  // must be enough to refuse the build.
  auto running = std::make_shared<CatalogBuildTask>();
  service.setCurrentTask(running);
  service.setState(State::idle());
  service.startBuild();
  EXPECT_EQ(service.currentTask(), running);
  // A build started by mistake would raise the counter only a little later, so the test gives it
  // time to show.
  QTest::qWait(20);
  EXPECT_EQ(service.buildsStarted, 2);
}

TEST(CatalogDatabaseService, AnswersWhetherTheCatalogFileExistsAndItsSize) {
  QTemporaryDir folder;
  FakeCatalogDatabaseService service(folder.path());
  EXPECT_FALSE(service.catalogExists());
  EXPECT_FALSE(service.catalogFileSize());
  QFile file(service.catalogPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("12345");
  // Closing writes out the buffered bytes. Before that the size on disk could still be 0.
  file.close();
  EXPECT_TRUE(service.catalogExists());
  EXPECT_EQ(service.catalogFileSize(), 5);
}

}  // namespace
