/*
 * Places cards from left to right once, at construction, and afterwards finds, draws and focuses
 * them by index. The sorted list of left edges serves both hit tests and painting, which
 * binary-search it instead of walking all cards. Painting visits just the cards touching the dirty
 * region, and that is also where picture loaders are asked for. Fitted names are filled in on
 * first use, by painting or by a tooltip.
 */
#include "Views/SetDetail/RelatedItemStrip.h"

#include "BrickImage.h"
#include "ImageLoader.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace pellworth {

using Card = RelatedItemCard;

RelatedItemStrip::RelatedItemStrip(const QList<Card::Content>& cards, QWidget* parent, ImageCacheService* images)
    : DrawnCardsWidget(parent, images), cards_(cards) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  fittedNames_.resize(std::size_t(cards_.size()));
  int left = 0;
  int height = 0;
  // Cards may differ in width, so each left edge is summed up; the tallest card sets the strip's
  // height. Three cards with content width 120 stand at 0, 144 and 288.
  for (const Card::Content& card : cards_) {
    lefts_.append(left);
    const QSize size = Card::size(card.width);
    left += size.width() + kSpacing;
    height = std::max(height, size.height());
  }
  // Takes off the gap after the last card: 432 - 12 = 420 for those three. With no cards the sum
  // is negative and the width becomes 0.
  setFixedSize(std::max(0, left - kSpacing), height + 2 * kPadding);
  resetCards(-1);
}

RelatedItemStrip::~RelatedItemStrip() = default;

// An index out of range gives a null rectangle, which callers such as indexAt rely on.
QRect RelatedItemStrip::cardRect(int index) const {
  if (index < 0 || index >= cards_.size()) return {};
  return {QPoint(lefts_[index], kPadding), Card::size(cards_[index].width)};
}

QRect RelatedItemStrip::pictureRect(int index) const {
  const QRect card = cardRect(index);
  return card.isNull() ? card : Card::pictureRect(card.topLeft(), cards_[index].width);
}

QSizeF RelatedItemStrip::pictureBox(int index) const {
  return cardPictureBox(QRectF(Card::pictureRect(QPoint(), cards_[index].width))).size();
}

int RelatedItemStrip::indexAt(const QPoint& point) const {
  // The last card whose left edge is at or before the point.
  const auto after = std::upper_bound(lefts_.cbegin(), lefts_.cend(), point.x());
  // A point left of the first card gives -1. With cards at 0 and 144, x = 140 finds card 0, but
  // that card ends before 132, so the contains test below turns the gap into -1.
  const int index = int(after - lefts_.cbegin()) - 1;
  return cardRect(index).contains(point) ? index : -1;
}

DrawnCardsWidget::PictureSource RelatedItemStrip::pictureSource(int index) const {
  return {cards_[index].imageURL, cards_[index].backgroundRemoval};
}

// The reference points into fittedNames_, which is sized in the constructor and must not be
// resized while a caller holds it.
const QString& RelatedItemStrip::fittedName(int index) {
  std::optional<QString>& name = fittedNames_[std::size_t(index)];
  if (!name) name = Card::fittedName(cards_[index]);
  return *name;
}

void RelatedItemStrip::paintEvent(QPaintEvent* event) {
  if (cards_.isEmpty()) return;
  QPainter painter(this);
  const QRect area = event->rect();
  const auto first = std::upper_bound(lefts_.cbegin(), lefts_.cend(), area.left());
  // Steps back one card because the one starting before the dirty area may still reach into it.
  for (int index = std::max(0, int(first - lefts_.cbegin()) - 1); index < cards_.size(); ++index) {
    const QRect card = cardRect(index);
    if (card.left() > area.right()) break;
    // The region can consist of separate pieces, so a card inside the bounding rectangle may still
    // need no drawing.
    if (!event->region().intersects(card)) continue;
    const ImageLoader& loader = loaderFor(index);
    const Card::Picture picture{loader.image(), loader.isLoading(), spinnerPhase()};
    Card::paint(painter, card.topLeft(), cards_[index], picture, hasFocus() && index == focusedCard(), palette());
    // A spinner's turn repaints the picture only: the texts stay as they were drawn.
    if (event->region().intersects(Card::textRect(card.topLeft(), cards_[index].width)))
      Card::paintTexts(painter, card.topLeft(), cards_[index], fittedName(index), palette());
  }
  updateSpinner();
}

bool RelatedItemStrip::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // A name cut short on its card is whole in the tooltip.
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = indexAt(help->pos());
    // A fitted name equal to the full one was not cut, so there is nothing more to show.
    if (index < 0 || fittedName(index) == cards_[index].name) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), cards_[index].name, this, cardRect(index));
    }
    return true;
  }
  return DrawnCardsWidget::event(event);
}

// A click gives the card under it the focus, as a focusable card widget would take it.
void RelatedItemStrip::mousePressEvent(QMouseEvent* event) {
  if (const int index = indexAt(event->position().toPoint()); index >= 0) setFocusedCard(index);
  DrawnCardsWidget::mousePressEvent(event);
}

void RelatedItemStrip::focusedCardChanged() {
  const int focused = focusedCard();
  // The focus index can be outside the cards, in which case there is no rectangle to announce.
  if (focused >= 0 && focused < cards_.size()) emit focusMoved(cardRect(focused));
}

}  // namespace pellworth
