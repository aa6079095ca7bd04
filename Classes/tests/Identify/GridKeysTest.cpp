#include "FilterChip.h"
#include "FilterChipStrip.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyCandidateGrid.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

// One grid under test: the widget, how many cells it has, which has the keyboard, and which were
// activated.
struct Grid {
  QWidget* widget = nullptr;
  std::function<int()> count;
  std::function<int()> current;
  std::function<QRect(int)> cell;
  std::function<QList<int>()> activated;
};

QList<int> indexesOf(const QSignalSpy& spy) {
  QList<int> indexes;
  for (const QList<QVariant>& call : spy) indexes.append(call.at(0).toInt());
  return indexes;
}

// The cell the keys should reach from `from` one row down: the nearest row below, and in it the
// cell whose middle is nearest across.
int expectedBelow(const Grid& grid, int from) {
  const QRect origin = grid.cell(from);
  int best = -1;
  for (int i = 0; i < grid.count(); ++i) {
    const QRect cell = grid.cell(i);
    if (cell.top() <= origin.bottom()) continue;
    if (best < 0) {
      best = i;
      continue;
    }
    const QRect chosen = grid.cell(best);
    const int gap = cell.top() - origin.bottom(), chosenGap = chosen.top() - origin.bottom();
    const int across = std::abs(cell.center().x() - origin.center().x());
    const int chosenAcross = std::abs(chosen.center().x() - origin.center().x());
    if (gap < chosenGap || (gap == chosenGap && across < chosenAcross)) best = i;
  }
  return best;
}

void pressHeld(QWidget* widget, Qt::Key key, int repeats) {
  for (int i = 0; i <= repeats; ++i) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "), i > 0);
    QApplication::sendEvent(widget, &press);
  }
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(widget, &release);
}

}  // namespace

// Every grid walks the same way: Tab comes in and goes out, the arrows step and find the next row
// by where the cells lie, Home and End reach the ends, and a held Space or Return acts once.
TEST(GridKeys, EveryGridWalksTheSameWay) {
  QList<ColorGroup> toggled;
  const QList<ColorGroup> groups = allCases<ColorGroup>();
  const struct {
    const char* name;
    std::function<Grid(QWidget*)> make;
  } grids[] = {
      {"colour chip grid",
       [&](QWidget*) {
         auto* grid = new ColorGroupChipGrid([&](ColorGroup group) { toggled.append(group); });
         return Grid{grid, [&] { return int(groups.size()); },
                     [&, grid] {
                       for (int i = 0; i < groups.size(); ++i)
                         if (grid->chip(groups[i])->isFocusRingShown()) return i;
                       return -1;
                     },
                     [&, grid](int i) { return grid->chip(groups[i])->geometry(); },
                     [&] {
                       QList<int> indexes;
                       for (ColorGroup group : toggled) indexes.append(int(groups.indexOf(group)));
                       return indexes;
                     }};
       }},
      {"filter chips",
       [](QWidget* window) {
         auto* strip = new FilterChipStrip(FilterChipStrip::Kind::color);
         QList<FilterChipStrip::Chip> chips;
         for (int i = 0; i < 14; ++i)
           chips.append({QStringLiteral("Colour %1").arg(i), QStringLiteral("C91A09"), false});
         strip->setChips(chips);
         strip->setWrapping(true);
         auto* spy = new QSignalSpy(strip, &FilterChipStrip::chipClicked);
         QObject::connect(window, &QObject::destroyed, [spy] { delete spy; });
         return Grid{strip, [strip] { return strip->cardCount(); }, [strip] { return strip->focusedCard(); },
                     [strip](int i) { return strip->cardRect(i); }, [spy] { return indexesOf(*spy); }};
       }},
      {"identify results",
       [](QWidget* window) {
         auto* cards = new IdentifyCandidateGrid;
         QList<IdentifyCandidateCard::Content> contents;
         for (int i = 0; i < 9; ++i) contents.append({std::nullopt, {}, QStringLiteral("Set %1").arg(i), {}});
         cards->setCards(contents);
         auto* spy = new QSignalSpy(cards, &IdentifyCandidateGrid::cardPicked);
         QObject::connect(window, &QObject::destroyed, [spy] { delete spy; });
         return Grid{cards, [cards] { return cards->cardCount(); }, [cards] { return cards->focusedCard(); },
                     [cards](int i) { return cards->cardRect(i); }, [spy] { return indexesOf(*spy); }};
       }},
  };
  for (const auto& each : grids) {
    SCOPED_TRACE(each.name);
    toggled.clear();
    auto window = std::make_unique<QWidget>();
    auto* before = new QLineEdit;
    auto* after = new QLineEdit;
    const Grid grid = each.make(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(before);
    layout->addWidget(grid.widget);
    layout->addWidget(after);
    window->resize(260, 600);  // a few cells a row
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_GT(grid.count(), 3);
    ASSERT_LT(grid.cell(0).bottom(), grid.cell(grid.count() - 1).top()) << "more than one row";

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(grid.widget->hasFocus());
    EXPECT_EQ(grid.current(), 0);
    QTest::keyClick(grid.widget, Qt::Key_End);
    EXPECT_EQ(grid.current(), grid.count() - 1);
    QTest::keyClick(grid.widget, Qt::Key_Home);
    EXPECT_EQ(grid.current(), 0);
    QTest::keyClick(grid.widget, Qt::Key_Right);
    EXPECT_EQ(grid.current(), 1);
    const int below = expectedBelow(grid, 1);
    QTest::keyClick(grid.widget, Qt::Key_Down);
    EXPECT_EQ(grid.current(), below);
    pressHeld(grid.widget, Qt::Key_Space, 4);
    pressHeld(grid.widget, Qt::Key_Return, 3);
    EXPECT_EQ(grid.activated(), (QList<int>{below, below})) << "a held key acts once per press";
    QTest::keyClick(grid.widget, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab leaves the grid";
  }
}
