/*
 * Sends the same key presses to several kinds of widget and checks that the keyboard lands on the
 * cell the layout calls for in each. A factory builds each widget, fills it with made-up cells and
 * wraps it in a Grid of closures, so one shared test can ask for the current cell, its rectangle
 * and the activations without knowing the widget's type. The spies and lists the factories
 * allocate are freed when the test window is destroyed, so a Grid must not be asked for its
 * activations after that. Two further tests check what the user sees: the ring painted beside a
 * card, and the scroll position of a form that holds a tall grid.
 */
#include "FilterChip.h"
#include "FilterChipStrip.h"
#include "KeyGuard.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyCandidateGrid.h"
#include "Views/Minifigs/MinifigCardDelegate.h"
#include "Views/Parts/PartLinesView.h"
#include "Views/Sets/CardGridView.h"
#include "Views/Sets/SetCardGridView.h"
#include "Views/SmartCollections/IconGrid.h"
#include "support/KeyboardLine.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

// One grid under test: the widget, how many cells it has, which has the keyboard, and which were
// activated; `enter`, when set, brings the keyboard into a grid that Tab does not reach (a menu's).
struct Grid {
  // What goes into the window's layout. For the icon menu this is the button, while the cells live
  // in its popup.
  QWidget* widget = nullptr;
  std::function<int()> count;
  // Index of the cell with the keyboard. The adapters that search for it give -1 when no cell has
  // it; cardGrid gives 0 when nothing is selected.
  std::function<int()> current;
  // Rectangles are compared only with others of the same grid, so each adapter may use its own
  // origin.
  std::function<QRect(int)> cell;
  // Everything activated so far, in order and with repeats, so one cell activated twice is listed
  // twice.
  std::function<QList<int>()> activated;
  std::function<void()> enter;
  // Has to be narrow enough for the cells to fill more than one row, which the shared test asserts
  // before it presses an arrow.
  QSize size{260, 600};
};

// Fits signals whose first argument is the cell's index; `at(0)` needs the signal to have an
// argument.
QList<int> indexesOf(const QSignalSpy& spy) {
  QList<int> indexes;
  for (const QList<QVariant>& call : spy) indexes.append(call.at(0).toInt());
  return indexes;
}

// Drawn cards whose `picked` signal names the card activated.
template <typename Cards, typename Signal>
Grid drawnCards(QWidget* window, Cards* cards, Signal picked) {
  // On the heap because the closures returned below read it long after this function has ended;
  // the window's end frees it.
  auto* spy = new QSignalSpy(cards, picked);
  QObject::connect(window, &QObject::destroyed, [spy] { delete spy; });
  // The values follow the order in which Grid declares its members. The empty braces leave `enter`
  // unset, so the test comes in by Tab.
  return Grid{cards,
              [cards] { return cards->cardCount(); },
              [cards] { return cards->focusedCard(); },
              [cards](int i) { return cards->cardRect(i); },
              [spy] { return indexesOf(*spy); },
              {},
              {260, 600}};
}

constexpr int kKeyRole = Qt::UserRole + 1;

// A model of `count` cards keyed "0-1", "1-1", …, owned by `owner`.
QStandardItemModel* cardModel(QObject* owner, int count) {
  auto* model = new QStandardItemModel(owner);
  for (int i = 0; i < count; ++i) {
    // Text and key are the same string, and the number before the dash is the row: row 3 has
    // "3-1". cardGrid relies on this to turn a key back into a row.
    auto* item = new QStandardItem(QStringLiteral("%1-1").arg(i));
    item->setData(item->text(), kKeyRole);
    model->appendRow(item);
  }
  return model;
}

// A card grid as its owners keep it: a card announced is the card selected.
Grid cardGrid(QWidget* window, CardGridView* grid) {
  grid->setModel(cardModel(window, 7));
  // The current cell is read from the selected key below, so without this connection an announced
  // card would never count as the current one.
  QObject::connect(grid, &CardGridView::cardClicked, grid, &CardGridView::setSelectedKey);
  auto* spy = new QSignalSpy(grid, &QAbstractItemView::activated);
  QObject::connect(window, &QObject::destroyed, [spy] { delete spy; });
  // "5-1" gives 5. An invalid key, when nothing is selected yet, counts as row 0, the card the
  // keys act on then.
  const auto row = [grid](const QVariant& key) {
    return key.isValid() ? key.toString().section(u'-', 0, 0).toInt() : 0;
  };
  return Grid{grid,
              [grid] { return grid->model()->rowCount(); },
              [grid, row] { return row(grid->selectedKey()); },
              [grid](int i) { return grid->visualRect(grid->model()->index(i, 0)); },
              [spy] {
                // This signal carries a model index and not a number, so indexesOf does not fit;
                // in a flat list the index's row is the card's position.
                QList<int> rows;
                for (const QList<QVariant>& call : *spy) rows.append(call.at(0).toModelIndex().row());
                return rows;
              },
              {},
              {540, 900}};
}

// The lines of a checklist in `form`, whose Space or Return opens a line's picture.
Grid partLines(QWidget* window, PartLinesView::Form form) {
  // Has no parent yet; the window's layout adopts it when the test adds it.
  auto* view = new PartLinesView;
  QList<PartLine> lines;
  PartLineSection all;
  for (int i = 0; i < 9; ++i) {
    PartLine line;
    // For i = 2 the id is "3002:4" and the part number, the piece before the colon, is "3002". The
    // ids must differ, since positions are found by id.
    line.id = QStringLiteral("300%1:4").arg(i);
    line.partNum = line.id.section(u':', 0, 0);
    line.partName = QStringLiteral("Brick %1").arg(i);
    line.colorHex = QStringLiteral("C91A09");
    line.quantity = 1;
    // The address points back at this machine, so no outside host is asked for a picture.
    line.imgURL = QStringLiteral("http://127.0.0.1:9/%1.png").arg(i);
    lines.append(line);
    // A section holds positions in `lines`, not ids; here one section takes all nine.
    all.lines.append(i);
  }
  view->setForm(form);
  view->setLines(lines);
  view->setSections({all}, true);
  auto* spy = new QSignalSpy(view, &PartLinesView::previewShown);
  QObject::connect(window, &QObject::destroyed, [spy] { delete spy; });
  // Looks the id up in the view's own order, so the test follows the lines as the view lists them;
  // an unknown id gives -1.
  const auto index = [view](const QString& id) { return int(view->lineIDs().indexOf(id)); };
  // Both forms share these closures and differ in the window's width alone: 480 for the grid, 300
  // for the list.
  return Grid{view,
              [view] { return int(view->lineIDs().size()); },
              [view, index] { return index(test::keyboardLine(*view)); },
              [view](int i) { return view->cellRect(view->lineIDs().value(i)); },
              [spy, index] {
                QList<int> lines;
                for (const QList<QVariant>& call : *spy) lines.append(index(call.at(0).toString()));
                return lines;
              },
              {},
              {form == PartLinesView::Form::grid ? 480 : 300, 600}};
}

// The icon grid in the menu of a button, as the smart-collection sheet has it.
Grid iconMenu(QWidget* window) {
  auto* button = new QToolButton;
  button->setPopupMode(QToolButton::InstantPopup);
  button->setFocusPolicy(Qt::StrongFocus);
  auto* menu = new QMenu(button);
  auto* grid = new IconGrid;
  auto* layout = new QGridLayout(grid);
  auto* clicked = new QList<int>;
  QObject::connect(window, &QObject::destroyed, [clicked] { delete clicked; });
  QList<QToolButton*> cells;
  for (int i = 0; i < 21; ++i) {
    auto* cell = new QToolButton;
    cell->setFixedSize(36, 32);
    // Eight cells a row, so 21 cells make rows of 8, 8 and 5; cell 10 lands in row 1, column 2.
    layout->addWidget(cell, i / 8, i % 8);
    grid->addCell(cell);
    QObject::connect(cell, &QToolButton::clicked, [clicked, i] { clicked->append(i); });
    cells.append(cell);
  }
  auto* action = new QWidgetAction(menu);
  // The action takes ownership of the grid, and with it of the cells in its layout.
  action->setDefaultWidget(grid);
  menu->addAction(action);
  // Setting the menu does not hand over ownership; the menu is freed because the button is its
  // parent.
  button->setMenu(menu);
  // Each cell is a button with a focus of its own, so the current cell is found by asking the
  // application which widget has the focus.
  return Grid{button,
              [cells] { return int(cells.size()); },
              [cells] { return int(cells.indexOf(QApplication::focusWidget())); },
              [cells](int i) { return cells[i]->geometry(); },
              [clicked] { return *clicked; },
              [button, menu, grid] {
                button->setFocus();
                // `popup` returns at once, so the steps after it can run; `exec` would block until
                // the menu closed.
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                grid->focusChosenCell();
              }};
}

// The cell the keys should reach from `from` one row down: the nearest row below, and in it the
// cell whose middle is nearest across.
int expectedBelow(const Grid& grid, int from) {
  const QRect origin = grid.cell(from);
  // Stays -1 when no cell lies below, which the caller must rule out before using the result as an
  // index.
  int best = -1;
  for (int i = 0; i < grid.count(); ++i) {
    const QRect cell = grid.cell(i);
    // Drops the cells of the same row and of the rows above, `from` itself among them.
    if (cell.top() <= origin.bottom()) continue;
    if (best < 0) {
      best = i;
      continue;
    }
    const QRect chosen = grid.cell(best);
    const int gap = cell.top() - origin.bottom(), chosenGap = chosen.top() - origin.bottom();
    const int across = std::abs(cell.center().x() - origin.center().x());
    const int chosenAcross = std::abs(chosen.center().x() - origin.center().x());
    // The row decides first and the distance across only breaks ties within it. In the icon menu,
    // cell 1 leads to cell 9, straight below, and not to cell 8, one column off. From cell 15, at
    // the end of the second row, it is cell 20, the last of the short row. Of two equally near
    // cells the earlier one stays.
    if (gap < chosenGap || (gap == chosenGap && across < chosenAcross)) best = i;
  }
  return best;
}

// Plays a key held down: one true press, `repeats` presses marked as auto-repeat, then a single
// release. QTest::keyClick would release after each press, so the events are built by hand.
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
// by where the cells lie, Home and End reach the ends, and a held Space or Return acts once. The
// keys go where the keyboard is, as a user's do.
TEST(GridKeys, EveryGridWalksTheSameWay) {
  const KeyGuard guard;
  QList<ColorGroup> toggled;
  const QList<ColorGroup> groups = allCases<ColorGroup>();
  const struct {
    const char* name;
    std::function<Grid(QWidget*)> make;
  } grids[] = {
      {"colour chip grid",
       [&](QWidget*) {
         auto* grid = new ColorGroupChipGrid([&](ColorGroup group) { toggled.append(group); });
         return Grid{grid,
                     [&] { return int(groups.size()); },
                     [&, grid] {
                       // The ring is how a chip shows that it has the keyboard, so the position of
                       // the first ringed chip is the current cell.
                       for (int i = 0; i < groups.size(); ++i)
                         if (grid->chip(groups[i])->isFocusRingShown()) return i;
                       return -1;
                     },
                     [&, grid](int i) { return grid->chip(groups[i])->geometry(); },
                     [&] {
                       // The callback reports colour groups; their places in `groups` are the chip
                       // indexes used by the other closures.
                       QList<int> indexes;
                       for (ColorGroup group : toggled) indexes.append(int(groups.indexOf(group)));
                       return indexes;
                     },
                     {},
                     {260, 600}};
       }},
      {"filter chips",
       [](QWidget* window) {
         auto* strip = new FilterChipStrip(FilterChipStrip::Kind::color);
         QList<FilterChipStrip::Chip> chips;
         for (int i = 0; i < 14; ++i)
           chips.append({QStringLiteral("Colour %1").arg(i), QStringLiteral("C91A09"), false});
         strip->setChips(chips);
         // Lets the fourteen chips run on to further rows, which the test needs for Down and Up.
         strip->setWrapping(true);
         return drawnCards(window, strip, &FilterChipStrip::chipClicked);
       }},
      {"identify results",
       [](QWidget* window) {
         auto* cards = new IdentifyCandidateGrid;
         QList<IdentifyCandidateCard::Content> contents;
         for (int i = 0; i < 9; ++i) contents.append({std::nullopt, {}, QStringLiteral("Set %1").arg(i), {}});
         cards->setCards(contents);
         return drawnCards(window, cards, &IdentifyCandidateGrid::cardPicked);
       }},
      {"icon menu", iconMenu},
      {"set grid",
       [](QWidget* window) {
         return cardGrid(window, new SetCardGridView(kKeyRole, [](const QModelIndex& index) {
                           SetCardContent content;
                           content.name = index.data(kKeyRole).toString();
                           return content;
                         }));
       }},
      {"minifigure grid",
       [](QWidget* window) {
         return cardGrid(window, new CardGridView(kKeyRole, new MinifigCardDelegate([](const QModelIndex& index) {
                                                    MinifigCard card;
                                                    card.item.figNum = index.data(kKeyRole).toString();
                                                    return card;
                                                  })));
       }},
      {"checklist lines", [](QWidget* window) { return partLines(window, PartLinesView::Form::grid); }},
      {"checklist list", [](QWidget* window) { return partLines(window, PartLinesView::Form::list); }},
  };
  for (const auto& each : grids) {
    SCOPED_TRACE(each.name);
    toggled.clear();
    // A fresh window per grid. Its end at the close of each round also frees the spy or list that
    // the factory tied to it.
    auto window = std::make_unique<QWidget>();
    // The two fields stand on either side of the grid, so Tab has somewhere to come from and
    // somewhere to go.
    auto* before = new QLineEdit;
    auto* after = new QLineEdit;
    const Grid grid = each.make(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(before);
    layout->addWidget(grid.widget);
    layout->addWidget(after);
    // Sized before it is shown, so the cells are laid out for this width by the time their
    // rectangles are read.
    window->resize(grid.size);
    window->show();
    window->activateWindow();
    // A widget reports focus only in the active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    if (grid.enter) {
      // A failed assertion inside `enter` only leaves that closure; this wrapper makes it end the
      // test too.
      ASSERT_NO_FATAL_FAILURE(grid.enter());
    } else {
      before->setFocus();
      QTest::keyClick(before, Qt::Key_Tab);
      ASSERT_TRUE(grid.widget->hasFocus());
    }
    ASSERT_GT(grid.count(), 3);
    ASSERT_LT(grid.cell(0).bottom(), grid.cell(grid.count() - 1).top()) << "more than one row";
    EXPECT_EQ(grid.current(), 0);
    // Asks for the focus widget at each press, because in the icon menu the focus moves from one
    // cell's button to another's.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    press(Qt::Key_End);
    EXPECT_EQ(grid.current(), grid.count() - 1);
    press(Qt::Key_Home);
    EXPECT_EQ(grid.current(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(grid.current(), 1);
    const int below = expectedBelow(grid, 1);
    // Also rules out -1, the answer when there is no row below.
    ASSERT_GT(below, 1);
    press(Qt::Key_Down);
    EXPECT_EQ(grid.current(), below);
    press(Qt::Key_Up);
    EXPECT_EQ(grid.current(), 1);
    press(Qt::Key_Left);
    EXPECT_EQ(grid.current(), 0);
    // Down from the first cell and then Right puts the keyboard in the middle of the grid, away
    // from the cell a key would act on by default. In the icon menu this is cell 8, then cell 9.
    press(Qt::Key_Down);
    EXPECT_EQ(grid.current(), expectedBelow(grid, 0));
    press(Qt::Key_Right);
    const int at = grid.current();
    EXPECT_EQ(at, expectedBelow(grid, 0) + 1);
    // Space arrives five times and Return four, yet just the first of each may act. The whole list
    // is compared, so an activation caused by an arrow, Home or End earlier on would fail here
    // too.
    pressHeld(QApplication::focusWidget(), Qt::Key_Space, 4);
    pressHeld(QApplication::focusWidget(), Qt::Key_Return, 3);
    EXPECT_EQ(grid.activated(), (QList<int>{at, at})) << "a held key acts once per press";
    press(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab leaves the grid";
  }
}

// Tab into a card grid marked nothing, and Space then acted on the first card: a ring now marks
// the card the keys act on, the selected one or else the first, while the grid has the keyboard.
TEST(GridKeys, ACardGridShowsTheCardItsKeysActOn) {
  QWidget window;
  auto* before = new QLineEdit;
  auto* grid = new SetCardGridView(kKeyRole, [](const QModelIndex& index) {
    SetCardContent content;
    content.name = index.data(kKeyRole).toString();
    return content;
  });
  grid->setModel(cardModel(&window, 7));
  QSignalSpy activated(grid, &QAbstractItemView::activated);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(before);
  layout->addWidget(grid);
  window.resize(760, 900);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The ring is recognised by its colour alone, the palette's highlight.
  const QRgb ring = grid->palette().color(QPalette::Highlight).rgb();
  // Whether the ring stands left of the card in `row`, in the room between cards.
  const auto ringed = [&](int row) {
    const QRect card = grid->visualRect(grid->model()->index(row, 0));
    // Paints the viewport into an image and reads one pixel, four to the left of the card at half
    // its height. The card needs at least that much room on its left.
    return grid->viewport()->grab().toImage().pixel(card.left() - 4, card.center().y()) == ring;
  };
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(grid->hasFocus());
  // Nothing is selected yet, so the first card stands in.
  EXPECT_TRUE(ringed(0));
  EXPECT_FALSE(ringed(1));
  // The key of row 2. Nothing ties clicks to the selection here, so the test sets it by hand.
  grid->setSelectedKey(QStringLiteral("2-1"));
  EXPECT_FALSE(ringed(0));
  EXPECT_TRUE(ringed(2));
  QTest::keyClick(grid, Qt::Key_Space);
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated.first().first().toModelIndex().row(), 2);
  before->setFocus();
  EXPECT_FALSE(ringed(2)) << "no ring without the keyboard";
}

// Tab into a tall grid of cards in a scrolling form scrolled to the grid's middle while the
// keyboard sat on the first card, out of sight: the form shows the card the keyboard is on.
TEST(GridKeys, TabIntoTallCardsInAFormShowsTheFocusedCard) {
  QScrollArea scroll;
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  auto* before = new QLineEdit;
  layout->addWidget(before);
  auto* cards = new IdentifyCandidateGrid;
  QList<IdentifyCandidateCard::Content> contents;
  // A hundred cards make the grid far taller than the 500 pixels of the scroll area, so the grid's
  // middle and its first card cannot both be in view.
  for (int i = 0; i < 100; ++i) contents.append({std::nullopt, {}, QStringLiteral("Set %1").arg(i), {}});
  cards->setCards(contents);
  layout->addWidget(cards);
  scroll.setWidget(form);
  // Lets the form take the viewport's width, so the cards are laid out for the visible width.
  scroll.setWidgetResizable(true);
  scroll.resize(640, 500);
  scroll.show();
  scroll.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(cards->hasFocus());
  ASSERT_EQ(cards->focusedCard(), 0);
  // The corner is mapped into the viewport's coordinates and the size kept, so the check below
  // asks for the whole card in view, not just a part of it.
  const QRect card(cards->mapTo(scroll.viewport(), cards->cardRect(0).topLeft()), cards->cardRect(0).size());
  EXPECT_TRUE(scroll.viewport()->rect().contains(card)) << "the first card at " << card.y();
}
