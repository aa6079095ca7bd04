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
}
