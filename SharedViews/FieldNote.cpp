/*
 * Finds a field's note label without keeping a list: a floating label is a named child of the
 * field, while a placed one is remembered in a property of the field and comes first. Both kinds
 * carry a single-shot timer as a child, which show restarts and which hides the label. The Escape
 * helpers hide notes and report whether they did, so the caller knows if the key is used up.
 */
#include "FieldNote.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace pellworth::FieldNote {

namespace {

const QString kName = QStringLiteral("fieldNote");
constexpr const char* kRoomProperty = "fieldNoteInRoom";

QLabel* placedNoteOf(const QWidget* field) {
  return qobject_cast<QLabel*>(field->property(kRoomProperty).value<QObject*>());
}

QLabel* noteOf(const QWidget* field) {
  if (QLabel* placed = placedNoteOf(field)) return placed;
  return field->findChild<QLabel*>(kName, Qt::FindDirectChildrenOnly);
}

QTimer* hidingTimer(QLabel* note) {
  auto* timer = new QTimer(note);
  timer->setSingleShot(true);
  timer->setInterval(kShownMs);
  QObject::connect(timer, &QTimer::timeout, note, &QWidget::hide);
  return timer;
}

}  // namespace

void show(QWidget* field, const QString& text) {
  QLabel* note = noteOf(field);
  if (!note) {
    note = new QLabel(field, Qt::ToolTip | Qt::FramelessWindowHint);
    note->setObjectName(kName);
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setPalette(QToolTip::palette());
    note->setFont(QToolTip::font());
    note->setMargin(4);
    note->setFrameShape(QFrame::Box);
    hidingTimer(note);
  }
  note->setText(text);
  if (note != placedNoteOf(field)) {
    // Set before adjustSize, which wraps the text to it: a field 120 wide allows a note of 320,
    // one 500 wide a note of 500.
    note->setMaximumWidth(std::max(field->width(), 320));
    note->adjustSize();
    note->move(field->mapToGlobal(QPoint(0, field->height() + 2)));
  }
  note->show();
  // Starting again gives a new text its full time: a note replaced after 5 s stays 6 s more.
  note->findChild<QTimer*>()->start();
}

void giveRoom(QWidget* field, QLabel* note) {
  note->setObjectName(kName);
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->hide();
  hidingTimer(note);
  field->setProperty(kRoomProperty, QVariant::fromValue<QObject*>(note));
  // Without this the property would keep pointing at a deleted label, and placedNoteOf would read
  // it. With the field as context, the connection ends if the field goes first.
  QObject::connect(note, &QObject::destroyed, field, [field] { field->setProperty(kRoomProperty, QVariant()); });
}

void clear(QWidget* field) {
  if (QLabel* note = noteOf(field)) note->hide();
}

QString shown(const QWidget* field) {
  const QLabel* note = noteOf(field);
  // A note in the field's room is shown with its form, even one not on screen yet.
  const bool shown = note && (note == placedNoteOf(field) ? !note->isHidden() : note->isVisible());
  return shown ? note->text() : QString();
}

bool clearedByEscape(QWidget* field, const QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || shown(field).isEmpty()) return false;
  clear(field);
  return true;
}

bool clearedInWindowByEscape(QWidget* window, const QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) return false;
  bool cleared = false;
  // The search goes through all descendants, so it also finds floating notes, which are windows of
  // their own but children of their fields.
  for (QLabel* note : window->findChildren<QLabel*>(kName)) {
    if (note->isHidden()) continue;
    note->hide();
    cleared = true;
  }
  return cleared;
}

}  // namespace pellworth::FieldNote
