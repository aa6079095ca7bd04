#pragma once

#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace pellworth::test {

// One fixture catalog per test suite, opened once.
class CatalogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new CatalogFixture();
    catalog_ = fixture_->open();
  }
  static void TearDownTestSuite() {
    // Queries a test left running still hold a copy of the catalog pointer.
    drainPools(sharedPools(), 30000);
    catalog_.reset();
    delete fixture_;
  }
  static const RebrickableCatalog& catalog() { return *catalog_; }
  static const std::shared_ptr<RebrickableCatalog>& catalogPointer() { return catalog_; }

 private:
  static inline CatalogFixture* fixture_ = nullptr;
  static inline std::shared_ptr<RebrickableCatalog> catalog_;
};

template <typename Row>
QStringList ids(const QList<Row>& rows) {
  QStringList out;
  for (const Row& row : rows) out << row.id();
  return out;
}

inline QStringList setNumbers(const QList<RebrickableCatalog::SubSetResult>& rows) {
  QStringList out;
  for (const auto& row : rows) out << row.setNum + QLatin1Char('x') + QString::number(row.quantity);
  return out;
}

}  // namespace pellworth::test

