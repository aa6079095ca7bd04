#pragma once

#include "CatalogTestSupport.h"
#include "TimeBounds.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "Views/Identify/IdentifyCandidatesSection.h"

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
    ASSERT_TRUE(test::waitFor([&] { return !model.isLoading(); }, 5000)) << "the query never published";
  }
};

// Clicks the middle of a shown candidate card, once the grid is laid out.
inline void clickCard(IdentifyCandidatesSection& section, int index) {
  IdentifyCandidateGrid* grid = section.grid();
  ASSERT_TRUE(test::waitFor([&] { return !grid->cardRect(index).isEmpty() && grid->width() > 0; }, 5000));
  QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cardRect(index).center());
}

}  // namespace pellworth::test
