#include "KeyGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace pellworth {

namespace {

QPointer<KeyGuard> latest;

bool isActKey(int key) {
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

bool isMultiLineEditor(const QObject* object) {
  if (const auto* text = qobject_cast<const QTextEdit*>(object)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object)) return !plain->isReadOnly();
  return false;
}

bool isTextField(const QObject* object) {
  if (const auto* line = qobject_cast<const QLineEdit*>(object)) return !line->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(object)) return combo->isEditable();
  return qobject_cast<const QAbstractSpinBox*>(object) || isMultiLineEditor(object);
}

// Whether `key` types into `widget` rather than acting there.
bool typesText(const QObject* widget, int key) {
  return key == Qt::Key_Space ? isTextField(widget) : isMultiLineEditor(widget);
}

}  // namespace

KeyGuard::KeyGuard(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
  latest = this;
}

KeyGuard::~KeyGuard() {
  if (qApp) qApp->removeEventFilter(this);
}

bool KeyGuard::isRepeat(const QKeyEvent& key) { return latest ? latest->repeats(key) : key.isAutoRepeat(); }

// Synthetic keys without a time (0) are never taken for a late repeat.
bool KeyGuard::repeats(const QKeyEvent& key) const {
  if (key.isAutoRepeat()) return true;
  const auto hold = holds_.constFind(key.key());
  return hold != holds_.cend() && hold->released && key.timestamp() != 0 && key.timestamp() == hold->releasedAt;
}

// The key goes on without its text, so the field still handles it as a key (Ctrl+A) but types
// nothing (Alt+T, with no mnemonic to take it, would type "t").
bool KeyGuard::typesWithModifier(QObject* watched, QKeyEvent* key) {
  if (!(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || key->text().isEmpty() ||
      !key->text().front().isPrint() || !isTextField(watched))
    return false;
  QKeyEvent textless(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), QString(), key->isAutoRepeat(), key->count(), key->device());
  textless.setTimestamp(key->timestamp());
  QCoreApplication::sendEvent(watched, &textless);
  key->accept();
  return true;
}

bool KeyGuard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  Hold& hold = holds_[key->key()];
  if (type == QEvent::KeyRelease) {
    // A marked release is the first half of a repeat.
    if (key->isAutoRepeat()) return hold.acts;
    hold.released = true;
    hold.releasedAt = key->timestamp();
    return false;
  }
  if (repeats(*key)) {
    if (!hold.acts) return false;
    event->accept();
    return true;
  }
  if (type == QEvent::ShortcutOverride) return false;
  // The press reaches the window first, then the widget with the keyboard: the widget decides.
  if (!hold.down || hold.released) hold = Hold{.down = true};
  if (!hold.decided && watched->isWidgetType()) {
    hold.decided = true;
    hold.acts = isActKey(key->key()) && !typesText(watched, key->key());
  }
  return typesWithModifier(watched, key);
}

}  // namespace pellworth
