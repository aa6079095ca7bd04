#pragma once

#include "CancellationToken.h"

namespace pellworth {

// While it lives, this thread's catalog statements stop once `token` is cancelled: work that a
// newer request superseded gives its connection back within a few thousand steps, so the newest
// answer never waits behind the ones it replaced. Such a statement ends as a failed one, whose
// answer the superseded work drops.
class CatalogInterruption {
 public:
  explicit CatalogInterruption(const CancellationToken& token);
  ~CatalogInterruption();
  CatalogInterruption(const CatalogInterruption&) = delete;
  CatalogInterruption& operator=(const CatalogInterruption&) = delete;

  // Whether the statement running on this thread is to stop (the connections' progress handler).
  static bool isRequested();

 private:
  const CancellationToken* previous_;
};

}  // namespace pellworth
