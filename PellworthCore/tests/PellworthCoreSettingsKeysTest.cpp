#include "PellworthCoreSettingsKeys.h"

#include <gtest/gtest.h>

using namespace pellworth;

// Stored profiles hold these texts: a changed one loses the user's setting.
TEST(PellworthCoreSettingsKeys, KeepTheirStoredTexts) {
  EXPECT_EQ(PellworthCoreSettingsKeys::kCatalogImageHost, QStringLiteral("imageCache.catalogImageHost"));
  EXPECT_EQ(PellworthCoreSettingsKeys::kFallbackImageBaseURL, QStringLiteral("imageCache.fallbackImageBaseURL"));
}
