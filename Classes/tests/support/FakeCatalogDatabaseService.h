#pragma once

#include "Services/CatalogDatabaseService.h"

#include <functional>

namespace pellworth::test {

// A catalog service whose state the test drives; builds only count their starts.
class FakeCatalogDatabaseService : public CatalogDatabaseService {
 public:
  using CatalogDatabaseService::CatalogDatabaseService;
  using CatalogDatabaseService::setState;

  int buildsStarted = 0;
  bool enterWorkingOnBuild = true;
  int updateChecks = 0;
  int prunes = 0;
  // The answer of an update check; none makes the check fail.
  std::optional<bool> updateAvailable = false;
  // Replaces the build (tests that need a catalog to appear).
  std::function<void(FakeCatalogDatabaseService&)> build;

  void checkForUpdates(std::function<void(std::optional<bool>)> completion) override {
    ++updateChecks;
    if (completion) completion(updateAvailable);
  }
  void pruneNewlyAddedSets() override { ++prunes; }

 protected:
  void runBuild(const std::shared_ptr<CatalogBuildTask>& task) override {
    ++buildsStarted;
    task->markFinished();
    if (build) {
      build(*this);
    } else if (enterWorkingOnBuild) {
      setState(State::working(QStringLiteral("Checking for updates..."), 0.0));
    }
  }
};

}  // namespace pellworth::test
