/*
 * Draws all candidate cards in one widget and finds their places by arithmetic on its width, with
 * no child widget per card. cardRect turns an index into a rectangle and indexAt turns a point
 * back into an index; painting, tooltips and scrolling rely on them. setCards replaces the
 * content, after which layout and paint are asked for anew. Pictures, the focused card and the
 * spinner's phase come from the base class.
 */
#include "Views/Identify/IdentifyCandidateGrid.h"

#include "ImageLoader.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>

namespace pellworth {

using Card = IdentifyCandidateCard;

IdentifyCandidateGrid::IdentifyCandidateGrid(QWidget* parent, ImageCacheService* images)
    : DrawnCardsWidget(parent, images) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag in the size policy a parent layout would not ask heightForWidth, and the
  // rows would not follow the width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

IdentifyCandidateGrid::~IdentifyCandidateGrid() = default;

void IdentifyCandidateGrid::setCards(const QList<Card::Content>& cards) {
  // Equal cards leave everything as it is, so a repeated result keeps its loaded pictures and its
  // focus.
  if (cards == cards_) return;
  cards_ = cards;
  // Comes after cards_ is replaced, because cardCount and pictureSource read it. The focus goes to
  // the first card only if the widget has the keyboard and there is a card; -1 stands for none.
  resetCards(hasFocus() && !cards_.isEmpty() ? 0 : -1);
  updateGeometry();
  update();
}

// The form scrolls the card that takes the focus into view, as it does a focused field.
void IdentifyCandidateGrid::focusedCardChanged() {
  const int focused = focusedCard();
  if (focused < 0 || focused >= cardCount()) return;
  for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
    auto* scroll = qobject_cast<QScrollArea*>(up);
    // Passes over a scroll area that does not hold this grid in its content; the nearest one that
    // does is scrolled, and the search ends there.
    if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(this)) continue;
    const QRect card(mapTo(scroll->widget(), cardRect(focused).topLeft()), cardRect(focused).size());
    // ensureVisible takes a point and margins around it: the card's centre with half its height
    // plus the gap brings the whole card into view with a little room above and below.
    scroll->ensureVisible(card.center().x(), card.center().y(), 0, card.height() / 2 + kSpacing);
    return;
  }
}

int IdentifyCandidateGrid::columnCount() const {
  return std::max(1, (width() + kSpacing) / (Card::kMinimumWidth + kSpacing));
}

int IdentifyCandidateGrid::columnWidth() const {
  const int columns = columnCount();
  return std::max(1, (width() - (columns - 1) * kSpacing) / columns);
}

QRect IdentifyCandidateGrid::cardRect(int index) const {
  if (index < 0 || index >= cards_.size()) return {};
  const int columns = columnCount();
  const int width = columnWidth();
  const int height = Card::height();
  // With a width of 444 there are (444 + 12) / 152 = 3 columns of (444 - 24) / 3 = 140, so card 4
  // lies in column 1 of row 1, at x = 152.
  return {(index % columns) * (width + kSpacing), (index / columns) * (height + kSpacing), width, height};
}

int IdentifyCandidateGrid::indexAt(const QPoint& point) const {
  // Division rounds towards zero, so a point at -5 would otherwise land in column 0.
  if (point.x() < 0 || point.y() < 0) return -1;
  const int columns = columnCount();
  const int column = point.x() / (columnWidth() + kSpacing);
  const int index = (point.y() / (Card::height() + kSpacing)) * columns + column;
  // A strip right of the last column would number as the next row's first card, and the gaps
  // belong to no card; both answer -1.
  return column < columns && index < cards_.size() && cardRect(index).contains(point) ? index : -1;
}

int IdentifyCandidateGrid::heightForWidth(int width) const {
  if (cards_.isEmpty()) return 0;
  // Must stay the same formula as columnCount, which knows only the present width, while a layout
  // asks here about widths it is still considering.
  const int columns = std::max(1, (width + kSpacing) / (Card::kMinimumWidth + kSpacing));
  // Rounds up, so a part-filled row counts: 7 cards in 3 columns give 9 / 3 = 3 rows, with 2 gaps
  // between them.
  const int rows = int((cards_.size() + columns - 1) / columns);
  return rows * Card::height() + (rows - 1) * kSpacing;
}

QSize IdentifyCandidateGrid::sizeHint() const { return {Card::kMinimumWidth, heightForWidth(Card::kMinimumWidth)}; }

// The height comes from heightForWidth at the real width; at the narrowest width it would hold
// a scrolling page at the height of a one-column grid.
QSize IdentifyCandidateGrid::minimumSizeHint() const {
  return {Card::kMinimumWidth, cards_.isEmpty() ? 0 : Card::height()};
}

DrawnCardsWidget::PictureSource IdentifyCandidateGrid::pictureSource(int index) const {
  return {cards_[index].imageURL, cards_[index].backgroundRemoval};
}

QSizeF IdentifyCandidateGrid::pictureBox(int index) const { return Card::pictureBox(cardRect(index).width()); }

void IdentifyCandidateGrid::paintEvent(QPaintEvent* event) {
  if (cards_.isEmpty()) return;
  QPainter painter(this);
  const int columns = columnCount();
  const int rowStep = Card::height() + kSpacing;
  // Only rows that touch the area to repaint are visited, however long the list is.
  const int firstRow = std::max(0, event->rect().top() / rowStep);
  const int lastRow = event->rect().bottom() / rowStep;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int index = row * columns + column;
      if (index >= cards_.size()) break;
      const QRect card = cardRect(index);
      // The region may be several separate pieces, and its bounding rectangle can cover cards that
      // lie in none of them. Skipping those here also keeps them from reaching loaderFor.
      if (!event->region().intersects(card)) continue;
      const ImageLoader& loader = loaderFor(index);
      const Card::Picture picture{loader.image(), loader.isLoading(), spinnerPhase()};
      Card::paint(painter, card, cards_[index], picture, hasFocus() && index == focusedCard());
    }
  }
  updateSpinner();
}

bool IdentifyCandidateGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = indexAt(help->pos());
    if (index < 0) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // Given the card's rectangle, Qt hides the tooltip once the pointer leaves that card.
      QToolTip::showText(help->globalPos(), cards_[index].name, this, cardRect(index));
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace pellworth
