#include "FilterChip.h"
#include "FilterChipStrip.h"
#include "PlatformAdjustments.h"
#include "RenderSupport.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace pellworth;
using namespace pellworth::test;

namespace {

QList<FilterChipStrip::Chip> colorChips(int count) {
  static const char* const kHexes[] = {"05131D", "C91A09", "0055BF", "F2CD37", "FFFFFF", "237841"};
  QList<FilterChipStrip::Chip> chips;
  for (int i = 0; i < count; ++i)
    chips.append({QStringLiteral("Colour %1").arg(i), QString::fromLatin1(kHexes[i % 6]), i % 5 == 4});
  return chips;
}

QList<FilterChipStrip::Chip> categoryChips(const QStringList& names) {
  QList<FilterChipStrip::Chip> chips;
  for (const QString& name : names) chips.append({name, {}, false});
  return chips;
}

QList<FilterChipStrip::Chip> manyCategories(int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names.append(QStringLiteral("Category %1").arg(QString(i % 7 + 1, u'x')));
  return categoryChips(names);
}

}  // namespace

// Every chip set at every width: the chips keep their own sizes and order, never overlap, stay
// inside the width (unless one alone is wider), and a row ends only where its next chip would not
// fit. The widget lays the chips out as the function does, its height that of the rows.
TEST(FilterChipStrip, ChipsWrapToTheWidthWholeInOrderAndApart) {
  struct Set {
    const char* name;
    FilterChipStrip::Kind kind;
    QList<FilterChipStrip::Chip> chips;
  };
  const Set sets[] = {
      {"no chips", FilterChipStrip::Kind::color, {}},
      {"one colour", FilterChipStrip::Kind::color, colorChips(1)},
      {"143 colours", FilterChipStrip::Kind::color, colorChips(143)},
      {"categories of many widths", FilterChipStrip::Kind::category, manyCategories(60)},
      {"a name wider than some widths", FilterChipStrip::Kind::category,
       categoryChips({QStringLiteral("Tiles"), QStringLiteral("Technic Bricks, Beams and Liftarms, Special"),
                      QStringLiteral("Plates")})},
  };
  for (const Set& set : sets) {
    for (const int width : {0, 24, 60, 137, 333, 1000}) {
      SCOPED_TRACE(testing::Message() << set.name << ", width " << width);
      FilterChipStrip strip(set.kind);
      strip.setChips(set.chips);
      strip.setWrapping(width > 0);
      const int height = width > 0 ? strip.heightForWidth(width) : strip.sizeHint().height();
      strip.resize(width > 0 ? width : strip.sizeHint().width(), height);
      ASSERT_EQ(strip.cardCount(), set.chips.size());
      const QList<QSize> sizes = [&] {
        QList<QSize> result;
        for (int i = 0; i < strip.cardCount(); ++i) result.append(strip.cardRect(i).size());
        return result;
      }();
      const QList<QRect> laidOut = chipRects(sizes, width, FilterChipStrip::kSpacing);
      for (int i = 0; i < strip.cardCount(); ++i) {
        const QRect chip = strip.cardRect(i);
        EXPECT_EQ(chip, laidOut[i]) << "chip " << i;
        EXPECT_TRUE(strip.rect().contains(chip) || (chip.left() == 0 && chip.width() > width)) << "chip " << i;
        for (int j = 0; j < i; ++j) EXPECT_FALSE(chip.intersects(strip.cardRect(j))) << i << " and " << j;
        if (i == 0) continue;
        const QRect before = strip.cardRect(i - 1);
        if (chip.top() == before.top()) {
          EXPECT_EQ(chip.left(), before.right() + 1 + FilterChipStrip::kSpacing) << "chip " << i;
        } else {
          // A new row, below the last, only because the chip did not fit after the one before.
          EXPECT_GT(chip.top(), before.bottom()) << "chip " << i;
          EXPECT_EQ(chip.left(), 0);
          EXPECT_GT(before.right() + 1 + FilterChipStrip::kSpacing + chip.width(), width) << "chip " << i;
          EXPECT_GT(width, 0) << "one row never wraps";
        }
      }
      if (strip.cardCount() > 0) {
        EXPECT_EQ(strip.cardRect(strip.cardCount() - 1).bottom() + 1, height);
      }
    }
  }
}

// The strip draws each chip exactly as the chip widgets draw themselves, selected or not, and a
// strip taller than its row keeps the row in the middle, as a row of chip widgets stands.
TEST(FilterChipStrip, DrawsEachChipAsTheChipWidgetsDo) {
  const QList<FilterChipStrip::Chip> colours = colorChips(6);
  const QList<FilterChipStrip::Chip> categories =
      categoryChips({QStringLiteral("Bricks"), QStringLiteral("Plates Special"), QStringLiteral("Minifig Upper Body")});
  for (const FilterChipStrip::Kind kind : {FilterChipStrip::Kind::color, FilterChipStrip::Kind::category}) {
    const QList<FilterChipStrip::Chip>& chips = kind == FilterChipStrip::Kind::color ? colours : categories;
    FilterChipStrip strip(kind);
    strip.setChips(chips);
    QList<bool> selected;
    for (int i = 0; i < chips.size(); ++i) selected.append(i % 2 == 1);
    strip.setSelected(selected);
    strip.resize(strip.sizeHint().width(), 30);
    const QImage drawn = rendered(strip);
    for (int i = 0; i < chips.size(); ++i) {
      SCOPED_TRACE(chips[i].name.toStdString());
      std::unique_ptr<FilterChipBase> widget;
      if (kind == FilterChipStrip::Kind::color)
        widget = std::make_unique<ColorFilterChip>(chips[i].hexCode, chips[i].name, chips[i].isTransparent, selected[i],
                                                   [] {});
      else
        widget = std::make_unique<CategoryFilterChip>(chips[i].name, selected[i], [] {});
      const QRect place = strip.cardRect(i);
      EXPECT_EQ(place.size(), widget->size());
      EXPECT_EQ(place.top(), (30 - widget->height()) / 2);
      EXPECT_TRUE(drawn.copy(place) == rendered(*widget));
    }
  }
}

// Tab comes into the strip and leaves it (Shift+Tab comes in at the last chip), the arrow keys, Home
// and End move the focus, Space and Return click the focused chip; a click or a long press on a chip,
// and only on its shape, sends its own signal.
TEST(FilterChipStrip, KeyboardAndMouseReachEveryChip) {
  QWidget window;
  auto* before = new QWidget(&window);
  before->setFocusPolicy(Qt::StrongFocus);
  auto* strip = new FilterChipStrip(FilterChipStrip::Kind::color, &window);
  strip->setChips(colorChips(5));
  strip->move(0, 20);
  strip->resize(strip->sizeHint().width(), 30);
  window.resize(300, 60);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy clicked(strip, &FilterChipStrip::chipClicked);
  QSignalSpy longPressed(strip, &FilterChipStrip::chipLongPressed);
  const auto clickedIndexes = [&] {
    QList<int> result;
    for (const QList<QVariant>& call : clicked) result.append(call.at(0).toInt());
    return result;
  };

  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(strip->hasFocus());
  EXPECT_EQ(strip->focusedCard(), 0);
  QTest::keyClick(strip, Qt::Key_Right);
  QTest::keyClick(strip, Qt::Key_Right);
  EXPECT_EQ(strip->focusedCard(), 2);
  QTest::keyClick(strip, Qt::Key_Space);
  QTest::keyClick(strip, Qt::Key_Left);
  QTest::keyClick(strip, Qt::Key_Return);
  EXPECT_EQ(clickedIndexes(), (QList<int>{2, 1}));
  EXPECT_FALSE(strip->isSelected(2)) << "the host decides what is selected";
  QTest::keyClick(strip, Qt::Key_End);
  EXPECT_EQ(strip->focusedCard(), 4);
  QTest::keyClick(strip, Qt::Key_Tab);
  EXPECT_FALSE(strip->hasFocus()) << "Tab leaves the strip";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_TRUE(strip->hasFocus());
  EXPECT_EQ(strip->focusedCard(), 4);

  clicked.clear();
  const QPoint third = strip->cardRect(3).center();
  QTest::mouseClick(strip, Qt::LeftButton, {}, third);
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->cardRect(3).topLeft());  // outside the round chip
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->cardRect(3).topRight() + QPoint(2, 12));  // between chips
  QTest::mousePress(strip, Qt::LeftButton, {}, third);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->cardRect(4).center());  // released on another chip
  EXPECT_EQ(clickedIndexes(), QList<int>{3});

  QTest::mousePress(strip, Qt::LeftButton, {}, third);
  QTest::qWait(FilterChipBase::kLongPressMs + test::timeBound(100));
  QTest::mouseRelease(strip, Qt::LeftButton, {}, third);
  ASSERT_EQ(longPressed.size(), 1);
  EXPECT_EQ(longPressed.at(0).at(0).toInt(), 3);
  EXPECT_EQ(clicked.size(), 1) << "a long press is no click too";
  // A press that moves off its chip is neither.
  const QPoint away = third + QPoint(0, 16);
  QTest::mousePress(strip, Qt::LeftButton, {}, third);
  QTest::mouseMove(strip, away);
  QTest::qWait(FilterChipBase::kLongPressMs + test::timeBound(100));
  QTest::mouseRelease(strip, Qt::LeftButton, {}, away);
  EXPECT_EQ(longPressed.size(), 1);
  EXPECT_EQ(clicked.size(), 1);

  // Qt delivers the second press of a double-click as a double-click only: a chip toggles for
  // each press all the same.
  clicked.clear();
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, strip->mapTo(&window, third));
  EXPECT_EQ(clickedIndexes(), (QList<int>{3, 3}));
}

// Screen readers meet the strip as a list and each chip as a checkable button with its name, its
// selection (kept up as the host changes it), its place and a press; the focused chip is the
// list's focused child.
TEST(FilterChipStrip, EveryChipIsACheckableButtonForScreenReaders) {
  QWidget window;
  auto* strip = new FilterChipStrip(FilterChipStrip::Kind::category, &window);
  strip->setChips(categoryChips({QStringLiteral("Bricks"), QStringLiteral("Plates"), QStringLiteral("Tiles")}));
  strip->setSelected({false, true, false});
  strip->resize(strip->sizeHint().width(), 30);
  window.resize(300, 40);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), 3);
  const QStringList names = {"Bricks", "Plates", "Tiles"};
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* chip = list->child(i);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->role(), QAccessible::Button);
    EXPECT_EQ(chip->text(QAccessible::Name), names[i]);
    EXPECT_TRUE(chip->state().checkable);
    EXPECT_EQ(bool(chip->state().checked), i == 1);
    EXPECT_EQ(list->indexOfChild(chip), i);
    EXPECT_EQ(chip->rect(), QRect(strip->mapToGlobal(strip->cardRect(i).topLeft()), strip->cardRect(i).size()));
  }
  const QRect place = list->child(2)->rect();
  EXPECT_EQ(list->childAt(place.center().x(), place.center().y()), list->child(2));

  strip->setSelected({true, false, false});
  EXPECT_TRUE(list->child(0)->state().checked);
  EXPECT_FALSE(list->child(1)->state().checked);

  QSignalSpy clicked(strip, &FilterChipStrip::chipClicked);
  list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);

  strip->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(strip->hasFocus());
  EXPECT_EQ(list->focusChild(), list->child(0));
  QTest::keyClick(strip, Qt::Key_Right);
  EXPECT_EQ(list->focusChild(), list->child(1));
  EXPECT_TRUE(list->child(1)->state().focused);

  // A new offer: the list has its chips, none selected.
  strip->setChips(categoryChips({QStringLiteral("Slopes")}));
  ASSERT_EQ(list->childCount(), 1);
  EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Slopes");
  EXPECT_FALSE(list->child(0)->state().checked);
}
