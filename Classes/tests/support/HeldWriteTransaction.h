#pragma once

#include "HeldWorker.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"

#include <memory>

namespace pellworth::test {

// A worker inside a write transaction of `persistence` (a wishlist row for 900-1 written in it),
// held open until released: every other write waits for it, then the row is committed.
inline std::unique_ptr<HeldWorker> holdWriteTransaction(PersistenceController& persistence) {
  return std::make_unique<HeldWorker>([&persistence](const std::function<void()>& wait) {
    const auto context = persistence.newBackgroundContext();
    context->performInTransaction([&] {
      context->insert<WishlistItem>()->setSetNumber(QStringLiteral("900-1"));
      context->save();
      wait();
    });
  });
}

}  // namespace pellworth::test
