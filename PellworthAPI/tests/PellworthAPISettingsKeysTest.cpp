/*
 * Compares eight settings key constants with literal texts written out here, so a constant can be
 * renamed freely but a change to its text fails.
 */
#include "PellworthAPISettingsKeys.h"

#include <gtest/gtest.h>

using namespace pellworth;

// Stored profiles hold these texts: a changed one loses the user's setting.
TEST(PellworthAPISettingsKeys, KeepTheirStoredTexts) {
  using namespace PellworthAPISettingsKeys;
  // The texts are repeated by hand on purpose: building them from the constants would leave
  // nothing to compare.
  const std::pair<QString, const char*> keys[] = {
      {kBrickLinkBaseURL, "pricing.bricklink.baseURL"}, {kBrickEconomyBaseURL, "pricing.brickeconomy.baseURL"},
      {kRapidAPIBaseURL, "pricing.rapidapi.baseURL"},   {kBrickOwlBaseURL, "pricing.brickowl.baseURL"},
      {kEBayBaseURL, "pricing.ebay.baseURL"},           {kDailyCallBudgetPrefix, "DailyCallBudget."},
      {kPublicIPEndpoint, "PublicIP.endpoint"},         {kPublicIPLastKnownGood, "PublicIP.lastKnownGood"},
  };
  for (const auto& [key, text] : keys) EXPECT_EQ(key, QString::fromLatin1(text));
}
