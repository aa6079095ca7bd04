#include "Views/Identify/IdentifyCandidateGrid.h"
#include "Views/SetDetail/RelatedItemStrip.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

// A widget of drawn cards, twelve of them, in a scroll area that shows the first few; `pressed`
// is the signal a card's activation sends.
struct Cards {
  const char* name;
  std::function<DrawnCardsWidget*()> make;
  const char* pressed;
};

DrawnCardsWidget* relatedStrip() {
  QList<RelatedItemCard::Content> cards;
  for (int i = 0; i < 12; ++i)
    cards.append({std::nullopt, {}, 1, QStringLiteral("Figure %1").arg(i), QStringLiteral("fig-%1").arg(i)});
  return new RelatedItemStrip(cards);
}

DrawnCardsWidget* candidateGrid() {
  QList<IdentifyCandidateCard::Content> cards;
  for (int i = 0; i < 12; ++i)
    cards.append({std::nullopt, {}, QStringLiteral("Figure %1").arg(i), QStringLiteral("fig-%1").arg(i)});
  auto* grid = new IdentifyCandidateGrid;
  grid->setCards(cards);
  return grid;
}

}  // namespace

// Screen readers meet every card of both kinds of drawn cards as a button with its name and
// description, where it stands and a press; the card that has the focus is the list's focused child.
TEST(DrawnCards, EveryCardIsAButtonForScreenReaders) {
  const Cards kinds[] = {{"related items' strip", relatedStrip, SIGNAL(cardClicked(int))},
                         {"identify candidates' grid", candidateGrid, SIGNAL(cardPicked(int))}};
  for (const Cards& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QScrollArea area;
    area.setWidgetResizable(true);
    DrawnCardsWidget* cards = kind.make();
    area.setWidget(cards);
    area.resize(400, 320);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(cards);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 12);
    for (int i = 0; i < 12; ++i) {
      QAccessibleInterface* card = list->child(i);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->role(), QAccessible::Button);
      EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Figure %1").arg(i));
      EXPECT_EQ(card->text(QAccessible::Description), QStringLiteral("fig-%1").arg(i));
      EXPECT_EQ(card->parent(), list);
      EXPECT_EQ(list->indexOfChild(card), i);
      EXPECT_EQ(card->rect(), QRect(cards->mapToGlobal(cards->cardRect(i).topLeft()), cards->cardRect(i).size()));
    }
    QAccessibleInterface* card = list->child(1);
    const QRect place = card->rect();
    EXPECT_EQ(list->childAt(place.center().x(), place.center().y()), card);
    EXPECT_FALSE(card->state().offscreen);
    EXPECT_TRUE(list->child(11)->state().offscreen);  // out of the scroll area's view

    QSignalSpy pressed(cards, kind.pressed);
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 1);

    cards->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cards->hasFocus());
    EXPECT_EQ(list->focusChild(), list->child(0));
    QTest::keyClick(cards, Qt::Key_Right);
    EXPECT_EQ(list->focusChild(), list->child(1));
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(0)->state().focused);
  }
}

// Up and down reach the nearest card of the next row, as left and right reach the neighbours; a
// row with nothing beyond it keeps the focus where it is, and the form scrolls the card into view.
TEST(DrawnCards, ArrowKeysMoveTheFocusThroughRowsAndColumns) {
  QScrollArea area;
  area.setWidgetResizable(true);
  auto* cards = static_cast<IdentifyCandidateGrid*>(candidateGrid());
  area.setWidget(cards);
  area.resize(400, 260);
  area.show();
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  const int columns = cards->columnCount();
  ASSERT_GE(columns, 2);
  ASSERT_LT(columns, 6);
  cards->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(cards->focusedCard(), 0);
  const struct {
    Qt::Key key;
    int focused;
  } cases[] = {
      {Qt::Key_Down, columns},
      {Qt::Key_Right, columns + 1},
      {Qt::Key_Up, 1},
      {Qt::Key_Up, 1},
      {Qt::Key_Down, columns + 1},
      {Qt::Key_Down, 2 * columns + 1},
      {Qt::Key_Left, 2 * columns},
  };
  for (const auto& c : cases) {
    QTest::keyClick(cards, c.key);
    EXPECT_EQ(cards->focusedCard(), c.focused) << "key " << int(c.key);
  }
  // Down to the last row: its card is in view.
  for (int i = 0; i < 12; ++i) QTest::keyClick(cards, Qt::Key_Down);
  EXPECT_GE(cards->focusedCard(), 12 - columns);
  const QRect card = cards->cardRect(cards->focusedCard());
  EXPECT_TRUE(area.viewport()->rect().contains(cards->mapTo(area.viewport(), card.center())));
}
