// The chip grids of the identify forms and the new smart collection's start tiles walk as every
// grid does (GridKeys): one Tab stop each, the arrows and Home and End inside, Tab out.

#include "Identify/IdentifyViewModelTest.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/IdentifyPieceView.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyShapeChip.h"
#include "Views/Identify/IdentifyView.h"
#include "Views/SmartCollections/DomainSelectorView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

class ChipGridKeysTest : public test::IdentifyViewModelTest<IdentifySetViewModel> {};

template <typename Chip>
QList<QAbstractButton*> buttons(const QList<Chip*>& chips) {
  return {chips.begin(), chips.end()};
}

}  // namespace

// Each chip was its own Tab stop and Home and End did nothing: now Tab leaves the grid from any
// chip and comes back to the chip the keyboard left, and Return or Space presses the chip it is on.
TEST_F(ChipGridKeysTest, EveryChipGridIsOneTabStopWalkedByTheGridKeys) {
  IdentifySetViewModel setModel(source());
  IdentifyPieceViewModel pieceModel(source());
  // Each grid in a window of its own, so what a press in one grid starts touches no other.
  const auto setChips = [&](const QList<IdentifySelectionChip*>& (IdentifyView::*chips)() const) {
    return [&, chips](std::unique_ptr<QWidget>& window) {
      auto* view = new IdentifyView(&setModel);
      window.reset(view);
      return buttons((view->*chips)());
    };
  };
  const struct {
    const char* name;
    std::function<QList<QAbstractButton*>(std::unique_ptr<QWidget>&)> chips;
  } grids[] = {
      {"piece counts", setChips(&IdentifyView::pieceChips)},
      {"minifigure counts", setChips(&IdentifyView::minifigChips)},
      {"stickers", setChips(&IdentifyView::stickerChips)},
      {"animals", setChips(&IdentifyView::animalChips)},
      {"shapes",
       [&](std::unique_ptr<QWidget>& window) {
         auto* view = new IdentifyPieceView(&pieceModel);
         window.reset(view);
         QList<QAbstractButton*> chips;
         for (ShapeFamily shape : allCases<ShapeFamily>()) chips.append(view->shapeChip(shape));
         return chips;
       }},
      {"start tiles",
       [](std::unique_ptr<QWidget>& window) {
         window = std::make_unique<DomainSelectorView>();
         return buttons(window->findChildren<QToolButton*>(QStringLiteral("domainTile")));
       }},
  };
  for (const auto& grid : grids) {
    SCOPED_TRACE(grid.name);
    std::unique_ptr<QWidget> window;
    const QList<QAbstractButton*> chips = grid.chips(window);
    window->resize(720, 820);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_GE(chips.size(), 2);
    QList<std::shared_ptr<QSignalSpy>> clicks;
    for (QAbstractButton* chip : chips) clicks.append(std::make_shared<QSignalSpy>(chip, &QAbstractButton::clicked));
    const auto focused = [&] { return int(chips.indexOf(QApplication::focusWidget())); };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    chips.first()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), 0) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    press(Qt::Key_End);
    EXPECT_EQ(focused(), chips.size() - 1);
    press(Qt::Key_Home);
    EXPECT_EQ(focused(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), 1);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), -1) << "Tab leaves the grid";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), 1) << "and comes back to the chip it left";
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    for (int i = 0; i < chips.size(); ++i) EXPECT_EQ(clicks[i]->size(), i == 1 ? 2 : 0) << "chip " << i;
  }
}
