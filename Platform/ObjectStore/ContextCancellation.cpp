/*
 * Maps a context's address to the token that governs it, in one table behind a mutex. The
 * constructor puts its token in and remembers the previous one, which the destructor puts back.
 * Nested guards must therefore end in reverse order, and before their context does.
 */
#include "ObjectStore/ContextCancellation.h"

#include <QHash>

#include <mutex>

namespace pellworth {

namespace {

// Contexts live on many threads; a context's own statements look its token up.
struct Governed {
  std::mutex mutex;
  QHash<const ManagedObjectContext*, CancellationToken> tokens;
};

Governed& governed() {
  static Governed state;
  return state;
}

}  // namespace

ContextCancellation::ContextCancellation(const ManagedObjectContext& context, CancellationToken token)
    : context_(context) {
  Governed& state = governed();
  const std::lock_guard lock(state.mutex);
  outer_ = state.tokens.value(&context);
  state.tokens.insert(&context, std::move(token));
}

ContextCancellation::~ContextCancellation() {
  Governed& state = governed();
  const std::lock_guard lock(state.mutex);
  // A token that cannot be cancelled means nothing governed the context before, so the entry goes
  // and the table holds no dead addresses.
  if (outer_.canBeCancelled())
    state.tokens.insert(&context_, outer_);
  else
    state.tokens.remove(&context_);
}

CancellationToken ContextCancellation::of(const ManagedObjectContext& context) {
  Governed& state = governed();
  const std::lock_guard lock(state.mutex);
  return state.tokens.value(&context);
}

}  // namespace pellworth
