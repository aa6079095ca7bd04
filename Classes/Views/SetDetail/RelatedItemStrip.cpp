#include "Views/SetDetail/RelatedItemStrip.h"

#include "ImageLoader.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace pellworth {

using Card = RelatedItemCard;

namespace {

// The cards for screen readers: the strip is a list whose children are its cards, each a button
// with the card's name, its identifier as description, its place on the screen and a press.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  CardAccessible(RelatedItemStrip* strip, int index) : strip_(strip), index_(index) {}

  bool isValid() const override { return strip_ && index_ < strip_->cards().size(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(strip_); }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return strip_->cards()[index_].name;
    if (t == QAccessible::Description) return strip_->cards()[index_].identifier;
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect card = strip_->cardRect(index_);
    return {strip_->mapToGlobal(card.topLeft()), card.size()};
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    state.focusable = true;
    state.focused = strip_->hasFocus() && strip_->focusedCard() == index_;
    if (strip_->visibleRegion().intersected(strip_->cardRect(index_)).isEmpty()) {
      state.invisible = true;
      state.offscreen = true;
    }
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) emit strip_->cardClicked(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<RelatedItemStrip> strip_;
  int index_;
};

class StripAccessible : public QAccessibleWidget {
 public:
  explicit StripAccessible(RelatedItemStrip* strip) : QAccessibleWidget(strip, QAccessible::List) {}
  ~StripAccessible() override {
    for (QAccessible::Id id : std::as_const(cards_)) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return int(strip()->cards().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto found = cards_.constFind(index); found != cards_.cend()) {
      if (QAccessibleInterface* card = QAccessible::accessibleInterface(*found)) return card;
    }
    auto* card = new CardAccessible(strip(), index);
    cards_.insert(index, QAccessible::registerAccessibleInterface(card));
    return card;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (auto card = cards_.cbegin(); card != cards_.cend(); ++card) {
      if (QAccessible::accessibleInterface(card.value()) == child) return card.key();
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    return child(strip()->indexAt(strip()->mapFromGlobal(QPoint(x, y))));
  }
  QAccessibleInterface* focusChild() const override {
    return strip()->hasFocus() ? child(strip()->focusedCard()) : nullptr;
  }

 private:
  RelatedItemStrip* strip() const { return static_cast<RelatedItemStrip*>(widget()); }

  mutable QHash<int, QAccessible::Id> cards_;
};

QAccessibleInterface* stripFactory(const QString&, QObject* object) {
  auto* strip = qobject_cast<RelatedItemStrip*>(object);
  return strip ? new StripAccessible(strip) : nullptr;
}

}  // namespace

RelatedItemStrip::RelatedItemStrip(const QList<Card::Content>& cards, QWidget* parent, ImageCacheService* images)
    : DrawnCardsWidget(parent, images), cards_(cards) {
  static const bool accessible = [] {
    QAccessible::installFactory(stripFactory);
    return true;
  }();
  Q_UNUSED(accessible);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  fittedNames_.resize(std::size_t(cards_.size()));
  int left = 0;
  int height = 0;
  for (const Card::Content& card : cards_) {
    lefts_.append(left);
    const QSize size = Card::size(card.width);
    left += size.width() + kSpacing;
    height = std::max(height, size.height());
  }
  setFixedSize(std::max(0, left - kSpacing), height + 2 * kPadding);
  resetCards(-1);
}

RelatedItemStrip::~RelatedItemStrip() = default;

QRect RelatedItemStrip::cardRect(int index) const {
  if (index < 0 || index >= cards_.size()) return {};
  return {QPoint(lefts_[index], kPadding), Card::size(cards_[index].width)};
}

QRect RelatedItemStrip::pictureRect(int index) const {
  const QRect card = cardRect(index);
  return card.isNull() ? card : Card::pictureRect(card.topLeft(), cards_[index].width);
}

int RelatedItemStrip::indexAt(const QPoint& point) const {
  // The last card whose left edge is at or before the point.
  const auto after = std::upper_bound(lefts_.cbegin(), lefts_.cend(), point.x());
  const int index = int(after - lefts_.cbegin()) - 1;
  return cardRect(index).contains(point) ? index : -1;
}

DrawnCardsWidget::PictureSource RelatedItemStrip::pictureSource(int index) const {
  return {cards_[index].imageURL, cards_[index].backgroundRemoval};
}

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
  for (int index = std::max(0, int(first - lefts_.cbegin()) - 1); index < cards_.size(); ++index) {
    const QRect card = cardRect(index);
    if (card.left() > area.right()) break;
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
  if (focused < 0 || focused >= cards_.size()) return;
  if (hasFocus() && QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(focused);
    QAccessible::updateAccessibility(&event);
  }
  emit focusMoved(cardRect(focused));
}

}  // namespace pellworth
