#include "Log.h"

#include <gtest/gtest.h>
#include <QThread>

#include <memory>

TEST(Log, CategoriesAreNamedAfterTheBundleAndMadeOnce) {
  const QLoggingCategory& catalog = pellworth::logCategory("catalog");
  EXPECT_STREQ(catalog.categoryName(), "app.tolvan.Pellworth.catalog");
  EXPECT_EQ(&catalog, &pellworth::logCategory("catalog"));
  EXPECT_NE(&catalog, &pellworth::logCategory("catalogDB"));
  EXPECT_TRUE(catalog.isInfoEnabled());

  const QLoggingCategory* fromWorker = nullptr;
  std::unique_ptr<QThread> worker(QThread::create([&] { fromWorker = &pellworth::logCategory("catalog"); }));
  worker->start();
  worker->wait();
  EXPECT_EQ(fromWorker, &catalog);
}
