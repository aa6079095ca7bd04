/*
 * Checks that logCategory hands out one lasting category object per name, prefixed with the
 * bundle's identifier, whichever thread asks; addresses are compared because equal names would not
 * prove it.
 */
#include "Log.h"

#include <gtest/gtest.h>
#include <thread>

TEST(Log, CategoriesAreNamedAfterTheBundleAndMadeOnce) {
  const QLoggingCategory& catalog = pellworth::logCategory("catalog");
  EXPECT_STREQ(catalog.categoryName(), "app.tolvan.Pellworth.catalog");
  EXPECT_EQ(&catalog, &pellworth::logCategory("catalog"));
  EXPECT_NE(&catalog, &pellworth::logCategory("catalogDB"));
  EXPECT_TRUE(catalog.isInfoEnabled());

  const QLoggingCategory* fromWorker = nullptr;
  std::thread([&] { fromWorker = &pellworth::logCategory("catalog"); }).join();
  EXPECT_EQ(fromWorker, &catalog);
}
