/*
 * Pins down how cancellation reaches copies of a token and its callbacks, including a
 * default-constructed token, on which cancel() has no effect.
 */
#include "CancellationToken.h"

#include <gtest/gtest.h>

using pellworth::CancellationToken;

TEST(CancellationToken, CopiesShareOneFlagAndDefaultTokenNeverCancels) {
  const CancellationToken live = CancellationToken::create();
  const CancellationToken copy = live;
  EXPECT_FALSE(copy.isCancelled());
  live.cancel();
  EXPECT_TRUE(copy.isCancelled());
  EXPECT_FALSE(CancellationToken::create().isCancelled());

  const CancellationToken none;
  none.cancel();
  EXPECT_FALSE(none.isCancelled());
  EXPECT_FALSE(none.canBeCancelled());
  // The callback is neither run nor kept, and 0 comes back in place of an id.
  EXPECT_EQ(none.addCallback([] { FAIL(); }), 0u);
}

TEST(CancellationToken, CallbacksRunOnceUnlessRemovedAndAtOnceWhenAlreadyCancelled) {
  const CancellationToken token = CancellationToken::create();
  int first = 0, removed = 0, late = 0;
  token.addCallback([&] { ++first; });
  token.removeCallback(token.addCallback([&] { ++removed; }));
  token.cancel();
  token.cancel();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(removed, 0);
  // Here 0 means the callback has already run inside addCallback, leaving nothing to remove.
  EXPECT_EQ(token.addCallback([&] { ++late; }), 0u);
  EXPECT_EQ(late, 1);
}
