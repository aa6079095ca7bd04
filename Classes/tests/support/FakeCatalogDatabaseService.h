#pragma once

#include "Services/CatalogDatabaseService.h"

namespace pellworth::test {

// A catalog service whose state the test drives; builds only count their starts.
class FakeCatalogDatabaseService : public CatalogDatabaseService {
 public:
  using CatalogDatabaseService::CatalogDatabaseService;
  using CatalogDatabaseService::setState;

  int buildsStarted = 0;
  bool enterWorkingOnBuild = true;

 protected:
  void runBuild(const std::shared_ptr<CatalogBuildTask>& task) override {
    ++buildsStarted;
    task->markFinished();
    if (enterWorkingOnBuild) setState(State::working(QStringLiteral("Checking for updates..."), 0.0));
  }
};

}  // namespace pellworth::test
