/*
 * Answers screen readers about the lines that a PartLinesView paints, as a tree of elements under
 * its viewport. Elements are made on demand by element(), cached by kind and key, and keep no
 * data; a question goes to the owner, which looks the key up in the view's current items. A press
 * travels the same way down to PartLinesView::press(). In the other direction the view calls the
 * static functions when its layout, a count or the line with the keyboard changes, and these send
 * events while accessibility is active.
 */
#include "Views/Parts/PartLinesAccessible.h"

#include "Localization.h"
#include "Views/Parts/PartLinesView.h"

#include <QScrollBar>

namespace pellworth {

namespace {

using Kind = PartLinesAccessible::Kind;

// Parts of a line share the line's id as their key, so the kind's number in front keeps them
// apart: the picture of line a7 is "2|a7" and its count "5|a7".
QString cacheKey(Kind kind, const QString& key) { return QString::number(int(kind)) + u'|' + key; }

// One header, line or part of a line. It holds no data of its own: every answer is looked up in
// the view by the element's key, so it stays right while the lines are rebuilt.
class PartLineElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PartLineElementAccessible(const PartLinesAccessible* owner, Kind kind, QString key)
      : owner_(owner), kind_(kind), key_(std::move(key)) {}

  Kind kind() const { return kind_; }
  const QString& key() const { return key_; }

  bool isValid() const override { return owner_->exists(kind_, key_); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_->window(); }

  QAccessibleInterface* parent() const override {
    if (kind_ == Kind::header || kind_ == Kind::line) return const_cast<PartLinesAccessible*>(owner_);
    return owner_->element(Kind::line, key_);
  }
  int childCount() const override { return kind_ == Kind::line ? int(owner_->partsOf(key_).size()) : 0; }
  QAccessibleInterface* child(int index) const override {
    if (kind_ != Kind::line) return nullptr;
    const QList<Kind> parts = owner_->partsOf(key_);
    return index >= 0 && index < parts.size() ? owner_->element(parts[index], key_) : nullptr;
  }
  // The key has to match as well as the kind, or the plus button of another line would be taken
  // for this line's.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* element = dynamic_cast<const PartLineElementAccessible*>(child);
    if (kind_ != Kind::line || !element || element->key_ != key_) return -1;
    return int(owner_->partsOf(key_).indexOf(element->kind_));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int index = 0; index < childCount(); ++index) {
      QAccessibleInterface* part = child(index);
      if (part && part->rect().contains(x, y)) return part;
    }
    return nullptr;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return owner_->name(kind_, key_);
    if (t == QAccessible::Description) return owner_->description(kind_, key_);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return owner_->screenRect(kind_, key_); }
  QAccessible::Role role() const override {
    switch (kind_) {
      case Kind::header: return QAccessible::Heading;
      case Kind::line: return QAccessible::ListItem;
      case Kind::image:
      case Kind::checkmark: return QAccessible::Graphic;
      case Kind::minus:
      case Kind::plus: return QAccessible::Button;
      case Kind::count: return QAccessible::StaticText;
    }
    return QAccessible::NoRole;
  }
  // Rectangles are compared in screen coordinates. An element whose line has gone has an empty
  // rectangle, which intersects nothing, so it reports itself as offscreen, as does one scrolled
  // out of the view.
  QAccessible::State state() const override {
    QAccessible::State state;
    QWidget* viewport = owner_->view() ? owner_->view()->viewport() : nullptr;
    const QRect area = viewport ? QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()) : QRect();
    if (!rect().intersects(area)) {
      state.invisible = true;
      state.offscreen = true;
    }
    if (kind_ == Kind::minus || kind_ == Kind::plus) state.disabled = !owner_->isEnabled(kind_, key_);
    if (kind_ == Kind::line) {
      state.focusable = true;
      state.focused = owner_->hasKeyboard(key_);
    }
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  // A picture can be pressed whether or not the view is counting, since it opens the preview. The
  // two buttons offer the action while they are enabled; headers, lines, counts and check marks
  // have none.
  QStringList actionNames() const override {
    const bool pressable =
        kind_ == Kind::image || ((kind_ == Kind::minus || kind_ == Kind::plus) && owner_->isEnabled(kind_, key_));
    return pressable ? QStringList{pressAction()} : QStringList();
  }
  void doAction(const QString& name) override {
    if (name == pressAction()) owner_->press(kind_, key_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  const PartLinesAccessible* owner_;
  Kind kind_;
  QString key_;
};

// Qt tries a factory with the class names of an object from the most derived up, and the viewport
// is a plain QWidget, so the name alone says little. The parent has to be a PartLinesView and the
// object its viewport; null leaves other widgets to the remaining factories.
QAccessibleInterface* partLinesFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
  auto* view = qobject_cast<PartLinesView*>(object->parent());
  if (!view || view->viewport() != object) return nullptr;
  return new PartLinesAccessible(static_cast<QWidget*>(object));
}

}  // namespace

PartLinesAccessible::PartLinesAccessible(QWidget* viewport) : QAccessibleWidget(viewport, QAccessible::List) {}

// Elements are registered with QAccessible, which owns them, yet they hold a bare pointer to this
// object. They have to be deleted with it, or a later question would reach a dead owner.
PartLinesAccessible::~PartLinesAccessible() {
  for (QAccessible::Id id : std::as_const(elements_)) QAccessible::deleteAccessibleInterface(id);
}

// Every view calls this from its constructor; the function-local static makes the factory go in
// once.
void PartLinesAccessible::install() {
  static const bool installed = [] {
    QAccessible::installFactory(partLinesFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

void PartLinesAccessible::contentChanged(PartLinesView* view) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(view->viewport(), QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

// The view's press() calls this after a step. Asking for the viewport's interface creates it
// through the factory if needed, and the cast gives null if some other interface answers for it.
void PartLinesAccessible::countChanged(PartLinesView* view, const QString& id) {
  if (!QAccessible::isActive()) return;
  auto* lines = dynamic_cast<PartLinesAccessible*>(QAccessible::queryAccessibleInterface(view->viewport()));
  if (!lines) return;
  QAccessibleEvent event(lines->element(Kind::count, id), QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void PartLinesAccessible::focusChanged(PartLinesView* view) {
  if (!QAccessible::isActive() || !view->hasFocus()) return;
  auto* lines = dynamic_cast<PartLinesAccessible*>(QAccessible::queryAccessibleInterface(view->viewport()));
  QAccessibleInterface* line = lines ? lines->focusChild() : nullptr;
  if (!line) return;
  QAccessibleEvent event(line, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* PartLinesAccessible::focusChild() const {
  const PartLinesView* v = view();
  return v && hasKeyboard(v->focusedID_) ? element(Kind::line, v->focusedID_) : nullptr;
}

// The id must also have an item: a focused line that the present sections leave out stays
// remembered in the view but is not announced.
bool PartLinesAccessible::hasKeyboard(const QString& id) const {
  const PartLinesView* v = view();
  return v && v->hasFocus() && !id.isEmpty() && id == v->focusedID_ && v->itemOf(id);
}

PartLinesView* PartLinesAccessible::view() const {
  return widget() ? qobject_cast<PartLinesView*>(widget()->parent()) : nullptr;
}

int PartLinesAccessible::childCount() const {
  const PartLinesView* v = view();
  return v ? int(v->items_.size()) : 0;
}

// The index is the place in the view's items_, headers included. A header has no id, so that
// place, written as text, becomes its key; after a new layout the same key may stand for another
// header.
QAccessibleInterface* PartLinesAccessible::child(int index) const {
  const PartLinesView* v = view();
  if (!v || index < 0 || index >= v->items_.size()) return nullptr;
  const auto& item = v->items_[index];
  if (item.kind == PartLinesView::Item::Kind::header) return element(Kind::header, QString::number(index));
  return element(Kind::line, v->lineOf(item).id);
}

int PartLinesAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* element = dynamic_cast<const PartLineElementAccessible*>(child);
  if (!element || !exists(element->kind(), element->key())) return -1;
  if (element->kind() == Kind::header) return element->key().toInt();
  return element->kind() == Kind::line ? flowIndex(element->key()) : -1;
}

QAccessibleInterface* PartLinesAccessible::childAt(int x, int y) const {
  const PartLinesView* v = view();
  if (!v) return nullptr;
  // Item rectangles are in content coordinates, so the scroll offset is added: a point 20 pixels
  // below the viewport's top with the bar at 300 is content y 320.
  const QPoint content = v->viewport()->mapFromGlobal(QPoint(x, y)) + QPoint(0, v->verticalScrollBar()->value());
  for (qsizetype index = 0; index < v->items_.size(); ++index) {
    if (v->items_[index].rect.contains(content)) return child(int(index));
  }
  return nullptr;
}

// QAccessible can have dropped an element whose id is still cached here; the lookup by id then
// gives null and a fresh element replaces the entry. Registering hands the new element to
// QAccessible.
QAccessibleInterface* PartLinesAccessible::element(Kind kind, const QString& key) const {
  const QString cached = cacheKey(kind, key);
  if (const auto found = elements_.constFind(cached); found != elements_.cend()) {
    if (QAccessibleInterface* element = QAccessible::accessibleInterface(*found)) return element;
  }
  auto* element = new PartLineElementAccessible(this, kind, key);
  elements_.insert(cached, QAccessible::registerAccessibleInterface(element));
  return element;
}

// Returns an int since the header merely forward-declares PartLinesView and cannot name its nested
// enum. Headers and lines map to none, which the view's press() refuses.
int PartLinesAccessible::partOf(Kind kind) {
  using Part = PartLinesView::Part;
  switch (kind) {
    case Kind::image: return int(Part::image);
    case Kind::checkmark: return int(Part::checkmark);
    case Kind::minus: return int(Part::minus);
    case Kind::count: return int(Part::count);
    case Kind::plus: return int(Part::plus);
    case Kind::header:
    case Kind::line: break;
  }
  return int(Part::none);
}

int PartLinesAccessible::flowIndex(const QString& lineID) const {
  const PartLinesView* v = view();
  if (!v) return -1;
  const auto* item = v->itemOf(lineID);
  return item ? int(item - v->items_.constData()) : -1;
}

// A header key is valid if it is a number in range and a header stands at that place now. A part
// exists if partsOf() lists it now, so a check mark leaves the tree once its line is incomplete.
bool PartLinesAccessible::exists(Kind kind, const QString& key) const {
  const PartLinesView* v = view();
  if (!v) return false;
  if (kind == Kind::header) {
    bool ok = false;
    const int index = key.toInt(&ok);
    return ok && index >= 0 && index < v->items_.size() && v->items_[index].kind == PartLinesView::Item::Kind::header;
  }
  if (flowIndex(key) < 0) return false;
  return kind == Kind::line || partsOf(key).contains(kind);
}

QList<Kind> PartLinesAccessible::partsOf(const QString& id) const {
  const PartLinesView* v = view();
  const PartLinesView::Item* item = v ? v->itemOf(id) : nullptr;
  if (!item) return {};
  if (!v->isCounting()) return {Kind::image, Kind::count};
  // The order a reader meets them on screen; the grid cell shows completion by its colours.
  if (v->form() == PartLinesView::Form::list && v->isComplete(v->lineOf(*item))) {
    return {Kind::image, Kind::checkmark, Kind::minus, Kind::count, Kind::plus};
  }
  return {Kind::image, Kind::minus, Kind::count, Kind::plus};
}

QString PartLinesAccessible::name(Kind kind, const QString& key) const {
  if (!exists(kind, key)) return {};
  const PartLinesView* v = view();
  if (kind == Kind::header) return v->sections_[v->items_[key.toInt()].section].title;
  const PartLine& line = v->lineOf(*v->itemOf(key));
  switch (kind) {
    case Kind::line:
    case Kind::image: return line.partName;
    case Kind::checkmark: return localized(QStringLiteral("accessibility.parts.complete"));
    case Kind::minus: return localized(QStringLiteral("accessibility.parts.decrement"));
    case Kind::plus: return localized(QStringLiteral("accessibility.parts.increment"));
    case Kind::count: return v->countTextOf(line);
    case Kind::header: break;
  }
  return {};
}

QString PartLinesAccessible::description(Kind kind, const QString& key) const {
  if (kind != Kind::line || !exists(kind, key)) return {};
  const PartLinesView* v = view();
  const PartLine& line = v->lineOf(*v->itemOf(key));
  QStringList details{line.partNum, line.colorName, line.category};
  if (line.minifigName) details.append(*line.minifigName);
  // A null QString compares equal to an empty one, so this drops missing fields: part 3001 in Red
  // without a category reads "3001, Red".
  details.removeAll(QString());
  return details.join(QStringLiteral(", "));
}

QRect PartLinesAccessible::screenRect(Kind kind, const QString& key) const {
  if (!exists(kind, key)) return {};
  const PartLinesView* v = view();
  QRect content;
  if (kind == Kind::header) {
    content = v->items_[key.toInt()].rect;
  } else {
    const PartLinesView::Item& item = *v->itemOf(key);
    content = kind == Kind::line ? item.rect : v->partRect(item, PartLinesView::Part(partOf(kind)));
  }
  return v->toViewport(content).translated(v->viewport()->mapToGlobal(QPoint(0, 0)));
}

// A vanished line answers false for the buttons too, because the view's own checks start with
// itemOf().
bool PartLinesAccessible::isEnabled(Kind kind, const QString& id) const {
  const PartLinesView* v = view();
  if (!v) return false;
  if (kind == Kind::minus) return v->isMinusEnabled(id);
  if (kind == Kind::plus) return v->isPlusEnabled(id);
  return exists(kind, id);
}

bool PartLinesAccessible::press(Kind kind, const QString& id) const {
  PartLinesView* v = view();
  return v && exists(kind, id) && v->press(id, PartLinesView::Part(partOf(kind)));
}

}  // namespace pellworth
