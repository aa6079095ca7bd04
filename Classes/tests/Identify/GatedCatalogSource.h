#pragma once

#include "Concurrency/ServiceThreads.h"
#include "TimeBounds.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace pellworth::test {

// A catalog source whose first call waits until the test lets it go, so a query can be overtaken.
class GatedCatalogSource {
 public:
  explicit GatedCatalogSource(std::shared_ptr<RebrickableCatalog> catalog) : state_(std::make_shared<State>()) {
    state_->catalog = std::move(catalog);
  }
  ~GatedCatalogSource() { releaseAndFinish(); }

  CatalogSource source() const {
    return [state = state_] {
      if (state->calls.fetch_add(1) == 0) state->gate.tryAcquire(1, test::timeBound(10000));
      return state->catalog;
    };
  }

  // Whether the first call has come and waits at the gate; queries started after it pass.
  bool isHolding() const { return state_->calls.load() >= 1; }

  // Lets the held call go, waits for every background query to end and delivers their answers.
  void releaseAndFinish() {
    if (!released_) state_->gate.release();
    released_ = true;
    waitForPool(backgroundPool(), 10000);
    QCoreApplication::processEvents();
  }

 private:
  struct State {
    std::shared_ptr<RebrickableCatalog> catalog;
    QSemaphore gate;
    std::atomic<int> calls{0};
  };
  std::shared_ptr<State> state_;
  bool released_ = false;
};

}  // namespace pellworth::test
