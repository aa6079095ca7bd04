#include "Views/Parts/PartLinesView.h"

#include <gtest/gtest.h>
#include <QImage>

#include <memory>

using namespace pellworth;

namespace {

// A list of one line whose texts are longer than a narrow row; the picture's address is a closed
// loopback port, so nothing is fetched.
std::unique_ptr<PartLinesView> listOfOneLine(int width) {
  auto view = std::make_unique<PartLinesView>();
  view->setLines(
      {PartLine{QStringLiteral("3001:4"), QStringLiteral("3001"),
                QStringLiteral("Brick 2 x 4 with a name far longer than a narrow row"), 4, QStringLiteral("Red"),
                QStringLiteral("C91A09"), false, QStringLiteral("Bricks and a category name as long"), 12,
                QStringLiteral("http://127.0.0.1:9/3001.png"), std::nullopt}});
  PartLineSection all;
  all.lines = {0};
  view->setSections({all}, true);
  view->resize(width, 120);
  view->show();
  return view;
}

}  // namespace

// Texts are laid out once and drawn again from there: a view narrowed after painting its rows cuts
// them as a view made at that width does.
TEST(PartLinesRows, ANarrowedListCutsItsTextsAsOneMadeAtThatWidth) {
  auto narrowed = listOfOneLine(700);
  (void)narrowed->viewport()->grab();
  for (const int width : {300, 220}) {
    SCOPED_TRACE(width);
    narrowed->resize(width, 120);
    EXPECT_EQ(narrowed->viewport()->grab().toImage(), listOfOneLine(width)->viewport()->grab().toImage());
  }
}
