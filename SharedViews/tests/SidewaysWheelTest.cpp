#include "SidewaysWheel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace pellworth;

namespace {

// A row of `width` points holding 2,000 points of content, in a page that scrolls up and down or
// in a fixed bar.
struct Scene {
  explicit Scene(bool inScrollingPage) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    row = new QScrollArea;
    row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setFixedSize(2000, 40);
    row->setWidget(content);
    row->setFixedHeight(40);
    SidewaysWheel::install(row);
    layout->addWidget(row);
    if (inScrollingPage) layout->addSpacing(2000);
    page.setWidget(column);
    page.setWidgetResizable(true);
    page.resize(300, 200);
    page.show();
  }

  // One notch, as from the mouse (only such a wheel event goes on to the widgets around one that
  // ignores it).
  void turn(QPoint delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(20, 20);
    QWheelEvent event(at, row->viewport()->mapToGlobal(at), {}, delta, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(row->viewport(), &event);
  }

  QScrollArea page;
  QScrollArea* row = nullptr;
};

}  // namespace

// Every sideways row takes the wheel by one rule: the page first for the ordinary wheel, the row
// for Shift and a sideways wheel, and the row for the ordinary wheel where no page scrolls.
TEST(SidewaysWheel, TheOrdinaryWheelScrollsThePageWhereOneScrollsAndTheRowElsewhere) {
  struct Case {
    const char* name;
    bool inScrollingPage;
    QPoint delta;
    Qt::KeyboardModifiers modifiers;
    bool rowMoves;
    bool pageMoves;
  };
  const QPoint down(0, -120);
  const QPoint sideways(-120, 0);
  for (const Case& c : {
           Case{"ordinary wheel in a page", true, down, Qt::NoModifier, false, true},
           Case{"Shift and the wheel in a page", true, down, Qt::ShiftModifier, true, false},
           Case{"sideways wheel in a page", true, sideways, Qt::NoModifier, true, false},
           Case{"ordinary wheel in a fixed bar", false, down, Qt::NoModifier, true, false},
           Case{"Shift and the wheel in a fixed bar", false, down, Qt::ShiftModifier, true, false},
       }) {
    SCOPED_TRACE(c.name);
    Scene scene(c.inScrollingPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.page));
    ASSERT_GT(scene.row->horizontalScrollBar()->maximum(), 0);
    scene.turn(c.delta, c.modifiers);
    EXPECT_EQ(scene.row->horizontalScrollBar()->value() > 0, c.rowMoves);
    EXPECT_EQ(scene.page.verticalScrollBar()->value() > 0, c.pageMoves);
  }
}

// Counts the wheel turns that reach a widget.
class WheelCount : public QObject {
 public:
  int turns = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) ++turns;
    return false;
  }
};

// A turn the row cannot use, at its end, goes on to the widgets around it instead of being lost.
TEST(SidewaysWheel, ATurnPastTheRowsEndGoesOn) {
  Scene scene(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.page));
  WheelCount around;
  scene.row->parentWidget()->installEventFilter(&around);
  QScrollBar* bar = scene.row->horizontalScrollBar();
  scene.turn(QPoint(0, -120), Qt::NoModifier);
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(around.turns, 0) << "a turn the row used stays with it";
  bar->setValue(bar->maximum());
  scene.turn(QPoint(0, -120), Qt::NoModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(around.turns, 1) << "past the end, the turn goes on";
}
