#pragma once

#include "CatalogTestSupport.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QTest>

namespace pellworth::test {

// The fixture catalog shared by a suite, and a wait for a model's query to publish.
template <typename Model>
class IdentifyViewModelTest : public CatalogTest {
 protected:
  static CatalogSource source() {
    return [] { return catalogPointer(); };
  }
  static void settle(Model& model) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 5000)) << "the query never published";
  }
};

}  // namespace pellworth::test
