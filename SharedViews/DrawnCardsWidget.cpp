/*
 * Turns mouse, keyboard and screen reader input into work on card indexes, by which the loaders,
 * the pressed and focused card and the accessible children are all kept. A subclass's painting
 * calls loaderFor, whose loader signals back to repaint that card and to run or stop the spinner.
 * Presses of all kinds end in activate, and focus changes pass through setFocusedCard. When the
 * cards change, the subclass has to call resetCards before drawing, since loaders_ is sized there
 * and indexed without a check.
 */
#include "DrawnCardsWidget.h"

#include "GridKeys.h"
#include "ImageLoader.h"
#include "Images/ImageCacheService.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace pellworth {

namespace {

// A card for screen readers: a button with the card's name and description, its place on the
// screen and a press.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // A screen reader can ask this after the widget is gone or shows fewer cards. The QPointer is
  // null in the first case, and isValid checks the index for the second; the index stands for
  // whichever card has it now.
  CardAccessible(DrawnCardsWidget* cards, int index) : cards_(cards), index_(index) {}

  bool isValid() const override { return cards_ && index_ < cards_->cardCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return cards_ ? cards_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(cards_); }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return cards_->cardName(index_);
    if (t == QAccessible::Description) return cards_->cardDescription(index_);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect card = cards_->cardRect(index_);
    return {cards_->mapToGlobal(card.topLeft()), card.size()};
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    state.focusable = true;
    state.focused = cards_->hasFocus() && cards_->focusedCard() == index_;
    if (const std::optional<bool> checked = cards_->isCardChecked(index_)) {
      state.checkable = true;
      state.checked = *checked;
    }
    if (cards_->visibleRegion().intersected(cards_->cardRect(index_)).isEmpty()) {
      state.invisible = true;
      state.offscreen = true;
    }
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The action interface is the second base and lies at another address than `this`: the cast
    // shifts the pointer, which a plain conversion to void* would not.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) cards_->pressCard(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<DrawnCardsWidget> cards_;
  int index_;
};

// The widget for screen readers: a list whose children are its cards.
class CardsAccessible : public QAccessibleWidget {
 public:
  explicit CardsAccessible(DrawnCardsWidget* cards) : QAccessibleWidget(cards, QAccessible::List) {}
  ~CardsAccessible() override {
    // The cards have no QObject whose end would remove their interfaces, so the list deletes those
    // it registered.
    for (QAccessible::Id id : std::as_const(cards_)) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return cards()->cardCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // The kept id gives a card the same interface on each request. An id Qt no longer knows yields
    // null, and a new interface takes its place.
    if (const auto found = cards_.constFind(index); found != cards_.cend()) {
      if (QAccessibleInterface* card = QAccessible::accessibleInterface(*found)) return card;
    }
    auto* card = new CardAccessible(cards(), index);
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
    return child(cards()->indexAt(cards()->mapFromGlobal(QPoint(x, y))));
  }
  QAccessibleInterface* focusChild() const override {
    return cards()->hasFocus() ? child(cards()->focusedCard()) : nullptr;
  }

 private:
  DrawnCardsWidget* cards() const { return static_cast<DrawnCardsWidget*>(widget()); }

  mutable QHash<int, QAccessible::Id> cards_;
};

QAccessibleInterface* cardsFactory(const QString&, QObject* object) {
  auto* cards = qobject_cast<DrawnCardsWidget*>(object);
  return cards ? new CardsAccessible(cards) : nullptr;
}

}  // namespace

DrawnCardsWidget::DrawnCardsWidget(QWidget* parent, ImageCacheService* images) : QWidget(parent), images_(images) {
  static const bool accessible = [] {
    QAccessible::installFactory(cardsFactory);
    return true;
  }();
  Q_UNUSED(accessible);
  // Twelve phases of 83 ms make one turn in 996 ms, about a second.
  spinnerTimer_.setInterval(83);
  connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
    spinnerPhase_ = (spinnerPhase_ + 1) % 12;
    for (std::size_t i = 0; i < loaders_.size(); ++i) {
      if (loaders_[i] && loaders_[i]->isLoading()) update(pictureRect(int(i)));
    }
  });
}

DrawnCardsWidget::~DrawnCardsWidget() = default;

int DrawnCardsWidget::picturesAsked() const {
  return int(std::count_if(loaders_.cbegin(), loaders_.cend(), [](const auto& loader) { return bool(loader); }));
}

void DrawnCardsWidget::resetCards(int focused) {
  // Cleared before the resize, which alone would keep old loaders at their indexes. Destroying
  // them also ends their connections, so no late `changed` reaches a new card under an old index.
  loaders_.clear();
  loaders_.resize(std::size_t(std::max(0, cardCount())));
  pressed_ = -1;
  setFocusedCard(focused);
  updateSpinner();
}

// The index must be below the count at the last resetCards. The reference holds until resetCards
// or hideEvent drops the loader, so use it at once and don't keep it.
ImageLoader& DrawnCardsWidget::loaderFor(int index) {
  std::unique_ptr<ImageLoader>& loader = loaders_[std::size_t(index)];
  if (!loader) {
    loader = std::make_unique<ImageLoader>();
    connect(loader.get(), &ImageLoader::changed, this, [this, index] {
      update(cardRect(index));
      updateSpinner();
    });
  }
  const QSizeF box = pictureBox(index);
  // A box resized during a load is not lost: the first draw after the load finds the picture
  // unfitted and starts again. The pixel ratio counts too, so a move to a denser screen loads
  // anew.
  if (loader->isLoading() || loader->isFittedTo(box, devicePixelRatioF()) || box.isEmpty()) return *loader;
  const PictureSource source = pictureSource(index);
  if (!source.url) return *loader;
  if (!images_) images_ = &ImageCacheService::shared();
  // Even a picture the cache holds in memory is full size: a worker fits it.
  loader->start(
      *images_,
      [service = images_, url = *source.url, strategy = source.backgroundRemoval] {
        return service->backgroundRemovedImage(url, strategy);
      },
      box, devicePixelRatioF());
  return *loader;
}

void DrawnCardsWidget::updateSpinner() {
  const bool loading = isVisible() && std::any_of(loaders_.cbegin(), loaders_.cend(),
                                                  [](const auto& loader) { return loader && loader->isLoading(); });
  // Starting a running timer would begin its 83 ms anew, and paints coming faster than that would
  // hold the spinner still.
  if (loading && !spinnerTimer_.isActive()) spinnerTimer_.start();
  if (!loading) spinnerTimer_.stop();
}

void DrawnCardsWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
  if (pressed_ < 0) QWidget::mousePressEvent(event);
}

void DrawnCardsWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared before activate, which is the subclass's and may change the cards. A press on card 2
  // released over card 3 activates neither.
  const int index = std::exchange(pressed_, -1);
  if (index >= 0 && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()) == index) {
    activate(index);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void DrawnCardsWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || indexAt(event->position().toPoint()) < 0)
    return QWidget::mouseDoubleClickEvent(event);
  // The second press arrives here in place of mousePressEvent. With pressed_ at -1 its release
  // finds no card; QWidget's handler would call mousePressEvent, and the release would activate
  // the card again.
  pressed_ = -1;
  event->accept();
}

void DrawnCardsWidget::keyPressEvent(QKeyEvent* event) {
  const GridKeys::KeyAction outcome =
      GridKeys::forKey(*event, focused_, cardCount(), [this](int index) { return cardRect(index); });
  switch (outcome.kind) {
    case GridKeys::KeyAction::Kind::notOurs: QWidget::keyPressEvent(event); return;
    case GridKeys::KeyAction::Kind::taken: break;
    case GridKeys::KeyAction::Kind::moveTo: setFocusedCard(outcome.cell); break;
    case GridKeys::KeyAction::Kind::activate: activate(outcome.cell); break;
  }
  event->accept();
}

void DrawnCardsWidget::pressCard(int index) {
  if (index >= 0 && index < cardCount()) activate(index);
}

QVariant DrawnCardsWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImCursorRectangle && focused_ >= 0 && focused_ < cardCount()) return cardRect(focused_);
  return QWidget::inputMethodQuery(query);
}

void DrawnCardsWidget::setFocusedCard(int index) {
  // cardRect is asked here for -1 and, from resetCards, for an index the new cards may not have,
  // so a subclass has to answer both.
  update(cardRect(focused_));
  focused_ = index;
  update(cardRect(focused_));
  if (focused_ >= 0 && hasFocus() && QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(focused_);
    QAccessible::updateAccessibility(&event);
  }
  focusedCardChanged();
}

void DrawnCardsWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (cardCount() == 0) return;
  // Shift+Tab enters at the last card, other ways at the first: of 20 cards, 19 or 0.
  // focusOutEvent leaves -1, so a card is kept here only if it was set while the focus was
  // elsewhere.
  setFocusedCard(event->reason() == Qt::BacktabFocusReason ? cardCount() - 1 : std::max(0, focused_));
}

void DrawnCardsWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  setFocusedCard(-1);
}

// Loads under way stop; their cards ask again when they are drawn next.
void DrawnCardsWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  for (std::unique_ptr<ImageLoader>& loader : loaders_) {
    // Only the slot is emptied, so the other indexes hold, and finished pictures stay for the next
    // show.
    if (loader && loader->isLoading()) loader.reset();
  }
  updateSpinner();
}

}  // namespace pellworth
