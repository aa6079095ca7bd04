#include "RebrickableKitSettingsKeys.h"

#include <gtest/gtest.h>

using namespace pellworth;

// Stored profiles hold these texts: a changed one loses the user's setting.
TEST(RebrickableKitSettingsKeys, KeepTheirStoredTexts) {
  EXPECT_EQ(RebrickableKitSettingsKeys::kCatalogOrigin, QStringLiteral("catalog.cdnOrigin"));
}
