#pragma once

#include "CancellationToken.h"

namespace pellworth {

class ManagedObjectContext;

// While it lives, the context's work in the store heeds `token`: once the token is cancelled,
// every statement of the context fails with ObjectStoreError, one under way included (SQLite's
// progress handler stops it), and an open performInTransaction rolls back instead of building
// its indexes again and committing. Whoever holds the token tells that failure apart by it.
// Nested, the inner one governs until it ends.
class ContextCancellation {
 public:
  ContextCancellation(const ManagedObjectContext& context, CancellationToken token);
  ~ContextCancellation();
  ContextCancellation(const ContextCancellation&) = delete;
  ContextCancellation& operator=(const ContextCancellation&) = delete;

  // The token that governs the context now; one that is never cancelled when none does.
  static CancellationToken of(const ManagedObjectContext& context);

 private:
  const ManagedObjectContext& context_;
  CancellationToken outer_;
};

}  // namespace pellworth
