#include "FilterChipStrip.h"
#include "Views/Parts/ChipScroller.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

using namespace pellworth;

namespace {

// Colour chips are 24 points wide, 4 apart: chip i's swatch spans 28 i + 2 to 28 i + 21.
constexpr int kPitch = 24 + FilterChipStrip::kSpacing;
const QColor kSwatch(0x05, 0x13, 0x1D);

// A page that paints its own ground and notes the wheel turns that reach it.
class Page : public QWidget {
 public:
  static inline const QColor kGround = QColor(0xC0, 0x30, 0xA0);
  int wheelTurns = 0;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kGround); }
  void wheelEvent(QWheelEvent* event) override {
    ++wheelTurns;
    event->ignore();
  }
};

class ChipScrollerTest : public testing::Test {
 protected:
  // `count` black colour chips in a row `width` points wide.
  void show(int count, int width) {
    strip_ = new FilterChipStrip(FilterChipStrip::Kind::color);
    QList<FilterChipStrip::Chip> chips;
    for (int i = 0; i < count; ++i) chips.append({QStringLiteral("Black %1").arg(i), kSwatch.name().mid(1), false});
    strip_->setChips(chips);
    scroller_ = new ChipScroller(strip_, 30, &page_);
    scroller_->viewport()->setAutoFillBackground(false);
    scroller_->setGeometry(0, 0, width, 30);
    page_.resize(width, 30);
    scroller_->show();
    page_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
  }

  QScrollBar* bar() const { return scroller_->horizontalScrollBar(); }

  // Sends one notch of the ordinary (vertical) wheel to the chips; answers whether it was used.
  bool turnWheel(int notches) {
    const QPointF at = strip_->mapFrom(&page_, QPoint(scroller_->width() / 2, 15));
    QWheelEvent turn(at, strip_->mapToGlobal(at), QPoint(), QPoint(0, -notches * QWheelEvent::DefaultDeltasPerStep),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse: only such a wheel event goes on to the widgets around one that ignores it.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(strip_, &turn);
    return turn.isAccepted();
  }

  // Whether the chip drawn at `x` of the row's view shows the ground more than its own colour.
  bool fadedAt(int x) {
    const QColor drawn = page_.grab().toImage().pixelColor(x, 15);
    const auto distance = [&](const QColor& colour) {
      return std::abs(drawn.red() - colour.red()) + std::abs(drawn.green() - colour.green()) +
             std::abs(drawn.blue() - colour.blue());
    };
    return distance(Page::kGround) < distance(kSwatch);
  }

  Page page_;
  FilterChipStrip* strip_ = nullptr;
  ChipScroller* scroller_ = nullptr;
};

}  // namespace

// A row cut by its view fades out toward each side beyond which it goes on, and only there: a
// whole row, and the first and last chips once scrolled to, are drawn whole.
TEST_F(ChipScrollerTest, TheRowFadesOutOnlyWhereItGoesOn) {
  struct Case {
    const char* name;
    int chips;
    int width;
    int value;  // -1: scrolled to the end
    bool leftFaded;
    bool rightFaded;
  };
  // The widths and scroll values put both probes, 3 points in from each side, on a swatch.
  for (const Case& c : {
           Case{"a whole row", 4, 4 * kPitch - 4, 0, false, false},
           Case{"at the start", 10, 128, 0, false, true},
           Case{"in the middle", 10, 128, kPitch, true, true},
           Case{"at the end", 10, 128, -1, true, false},
       }) {
    SCOPED_TRACE(c.name);
    show(c.chips, c.width);
    bar()->setValue(c.value < 0 ? bar()->maximum() : c.value);
    if (c.value < 0) {
      ASSERT_EQ(bar()->maximum() % kPitch, 8);
    }
    QApplication::processEvents();
    EXPECT_EQ(fadedAt(3), c.leftFaded);
    EXPECT_EQ(fadedAt(c.width - 4), c.rightFaded);
    delete scroller_;
  }
}

// The ordinary wheel scrolls a cut row sideways, a notch at a time, both ways; turns the row
// cannot use (at its ends, or on a whole row) go on to the page around it.
TEST_F(ChipScrollerTest, TheOrdinaryWheelScrollsTheRowSideways) {
  show(40, 200);
  ASSERT_GT(bar()->maximum(), 0);
  EXPECT_TRUE(turnWheel(1));
  const int notch = bar()->value();
  EXPECT_GT(notch, 0);
  EXPECT_EQ(page_.wheelTurns, 0);
  int turns = 1;
  while (bar()->value() < bar()->maximum() && turns < 100) {
    EXPECT_TRUE(turnWheel(1));
    ++turns;
  }
  EXPECT_EQ(bar()->value(), bar()->maximum());
  EXPECT_FALSE(turnWheel(1)) << "past the end";
  EXPECT_EQ(page_.wheelTurns, 1);
  EXPECT_TRUE(turnWheel(-1));
  EXPECT_EQ(bar()->value(), bar()->maximum() - notch);
  delete scroller_;

  show(3, 200);
  ASSERT_EQ(bar()->maximum(), 0);
  EXPECT_FALSE(turnWheel(1)) << "a whole row";
  EXPECT_EQ(page_.wheelTurns, 2);
}

// The first Tab into a long row scrolled it to its middle, with no ring in sight: the keyboard
// lands on the first chip, which stays in view at the row's start.
TEST_F(ChipScrollerTest, TheFirstTabIntoTheRowShowsItsFirstChipWhereItIs) {
  auto* before = new QLineEdit(&page_);
  before->setGeometry(0, 0, 1, 1);
  ASSERT_NO_FATAL_FAILURE(show(40, 200));
  scroller_->raise();
  page_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page_));
  before->setFocus(Qt::TabFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(strip_->hasFocus());
  EXPECT_EQ(strip_->focusedCard(), 0);
  EXPECT_EQ(bar()->value(), 0) << "the row stays at its start";
}
