#include "DateField.h"

#include "DisplayFormatters.h"
#include "FieldNote.h"
#include "Localization.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace pellworth {

namespace {

// What an edit put into `before` to make `after`: the text between their common start and end.
QString broughtInto(const QString& before, const QString& after) {
  qsizetype start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  qsizetype end = 0;
  while (end < before.size() - start && end < after.size() - start &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end])
    ++end;
  return after.mid(start, after.size() - start - end);
}

bool insertsText(const QKeyEvent* event) {
  return !event->text().isEmpty() && event->text().at(0).isPrint() &&
         !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

}  // namespace

DateField::DateField(QWidget* parent) : DateField(QDate::currentDate(), parent) {}

DateField::DateField(QDate date, QWidget* parent) : QDateEdit(date, parent) {
  setDisplayFormat(fieldDateFormat(locale()));
  setCalendarPopup(true);
}

void DateField::showNoDate() {
  if (specialValueText().isEmpty()) setSpecialValueText(localized(QStringLiteral("dateField.notSet")));
  setDate(minimumDate());
}

bool DateField::hasDate() const { return specialValueText().isEmpty() || date() != minimumDate(); }

void DateField::stepBy(int steps) {
  if (!hasDate()) {
    setDate(QDate::currentDate());
    return;
  }
  QDateEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DateField::stepEnabled() const {
  if (!hasDate()) return StepUpEnabled | StepDownEnabled;
  return QDateEdit::stepEnabled();
}

std::optional<QDate> DateField::typedDate(const QString& text) const {
  // "d" and "M" read one digit or two, "dd" and "MM" only two.
  static const QRegularExpression days(QStringLiteral("(?<!d)dd(?!d)"));
  static const QRegularExpression months(QStringLiteral("(?<!M)MM(?!M)"));
  const QString format =
      QString(displayFormat()).replace(days, QStringLiteral("d")).replace(months, QStringLiteral("M"));
  const QDate date = locale().toDate(text.trimmed(), format);
  if (!date.isValid() || date < minimumDate() || date > maximumDate()) return std::nullopt;
  return date;
}

bool DateField::startsFreeText(const QKeyEvent* event) const {
  const bool typing = insertsText(event) || event->matches(QKeySequence::Paste);
  const bool erasing = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  // "Not Set" has no section to edit: whatever is typed, pasted or erased there, wherever the cursor
  // stands, starts the date afresh.
  if (!hasDate()) return typing || erasing;
  const QLineEdit* edit = lineEdit();
  if (edit->text().isEmpty() || !edit->hasSelectedText()) return false;
  const bool whole = edit->selectedText() == edit->text();
  const bool firstSection = edit->selectionStart() == 0 && currentSectionIndex() == 0;
  if (typing) return whole || firstSection;
  return whole && erasing;
}

// The line edit's signals stay blocked while the text is free: Qt's section editing would read
// every change (a cursor move too) as a section's and put its own text back.
void DateField::startFreeText() {
  freeText_ = true;
  editSignalsWereBlocked_ = lineEdit()->blockSignals(true);
  lineEdit()->selectAll();  // what is typed replaces the whole date, not only its first section
  FieldNote::clear(this);
}

bool DateField::finishFreeText() {
  if (!freeText_) return true;
  freeText_ = false;
  lineEdit()->blockSignals(editSignalsWereBlocked_);
  const QString typed = lineEdit()->text();
  if (const std::optional<QDate> date = typedDate(typed)) {
    setDate(*date);
    return true;
  }
  if (typed.trimmed().isEmpty() && !specialValueText().isEmpty()) {
    // Erased in a field that may show no date: the date goes.
    if (hasDate()) setDate(minimumDate());
    setDateTime(dateTime());
    return true;
  }
  setDateTime(dateTime());  // shows its own date again
  // A field with no date shows how one is typed with today's.
  const QString example = hasDate() ? text() : locale().toString(QDate::currentDate(), displayFormat());
  FieldNote::show(this, localizedFormat(QStringLiteral("dateField.refused.%@.%@"), {typed, example}));
  return false;
}

void DateField::keyPressEvent(QKeyEvent* event) {
  const bool alt = event->modifiers() == Qt::AltModifier;
  if ((event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
      (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up))) {
    if (finishFreeText()) openCalendar();
    event->accept();
    return;
  }
  if (FieldNote::clearedByEscape(this, event)) {
    freeText_ = false;
    lineEdit()->blockSignals(editSignalsWereBlocked_);
    setDateTime(dateTime());
    event->accept();
    return;
  }
  if (!freeText_ && startsFreeText(event)) startFreeText();
  if (!freeText_) {
    QDateEdit::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A refused text keeps the key: the form stays open with the note, as after Tab.
      if (finishFreeText()) {
        QDateEdit::keyPressEvent(event);
      } else {
        event->accept();
      }
      return;
    case Qt::Key_Escape:  // the field's date back; the form's Escape is not pressed
      freeText_ = false;
      lineEdit()->blockSignals(editSignalsWereBlocked_);
      setDateTime(dateTime());
      event->accept();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: event->accept(); return;  // no section to step
    default:
      // Handed to the line edit itself, as Qt's spin box does: sent through the application, a key
      // it ignores would come back up to this field, and round again.
      static_cast<QObject*>(lineEdit())->event(event);
      return;
  }
}

// Tab and Backtab move between the sections of a section being edited; free text leaves the field.
bool DateField::focusNextPrevChild(bool next) {
  if (!freeText_) return QDateEdit::focusNextPrevChild(next);
  finishFreeText();
  return QWidget::focusNextPrevChild(next);
}

void DateField::mousePressEvent(QMouseEvent* event) {
  watchCalendar();  // a press on the arrow opens it
  QDateEdit::mousePressEvent(event);
}

void DateField::watchCalendar() {
  if (calendarPopup_ || !calendarPopup()) return;
  QCalendarWidget* calendar = calendarWidget();
  calendarPopup_ = calendar->window();
  calendarPopup_->installEventFilter(this);
}

// Qt opens the calendar only for a press on the field's arrow: the keys press it.
void DateField::openCalendar() {
  watchCalendar();
  QStyleOptionComboBox option;
  option.initFrom(this);
  option.editable = true;
  option.frame = hasFrame();
  option.subControls = QStyle::SC_All;
  const QPointF arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
  QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QDateEdit::mousePressEvent(&press);
  QMouseEvent release(QEvent::MouseButtonRelease, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QDateEdit::mouseReleaseEvent(&release);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
  // Only an Escape that reaches the calendar's own window is the calendar's: one its month menu or
  // year editor took never gets there.
  if (calendarPopup_ && watched == calendarPopup_) {
    if (event->type() == QEvent::Show) {
      dateBeforeCalendar_ = date();
      calendarEscaped_ = false;
      if (!hasDate()) calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    } else if (event->type() == QEvent::Hide && calendarEscaped_) {
      calendarEscaped_ = false;
      setDate(dateBeforeCalendar_);
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      calendarEscaped_ = true;
    }
  }
  return QDateEdit::eventFilter(watched, event);
}

void DateField::focusOutEvent(QFocusEvent* event) {
  finishFreeText();
  QDateEdit::focusOutEvent(event);
}

QValidator::State DateField::validate(QString& text, int& position) const {
  if (freeText_) return typedDate(text) ? QValidator::Acceptable : QValidator::Intermediate;
  // A paste no key brought (the context menu's, the middle button's) into a field with no date:
  // what it brought starts the typed date, as a pasting key does. The edit itself is refused, since
  // it would mix the text into "Not Set".
  if (!hasDate() && !text.isEmpty() && text != specialValueText()) {
    const QString brought = broughtInto(specialValueText(), text);
    QMetaObject::invokeMethod(
        const_cast<DateField*>(this), [field = QPointer(const_cast<DateField*>(this)), brought] {
          if (field) field->takeBroughtText(brought);
        },
        Qt::QueuedConnection);
    return QValidator::Invalid;
  }
  return QDateEdit::validate(text, position);
}

void DateField::takeBroughtText(const QString& brought) {
  if (freeText_ || hasDate()) return;
  startFreeText();
  lineEdit()->setText(brought);
  // Typed on in the field (a menu it opened may still hold the focus), it is taken when the editing
  // ends; brought into a field the user is not in, at once.
  const QWidget* focus = window()->focusWidget();
  if (focus != this && focus != lineEdit()) finishFreeText();
}

}  // namespace pellworth
