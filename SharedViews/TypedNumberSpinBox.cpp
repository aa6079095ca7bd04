#include "TypedNumberSpinBox.h"

#include "FieldNote.h"
#include "Localization.h"
#include "TypedNumber.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <compare>

namespace pellworth {

namespace {

constexpr TypedNumber::Rules kWholeNumbers{.allowSign = true, .allowFraction = false};
constexpr TypedNumber::Rules kNumbers{.allowSign = true, .allowFraction = true};

// A number within the box's range and with no more decimals than it keeps (more would be stored
// rounded: not as typed) is acceptable; any other text is kept as typed until the editing ends.
QValidator::State stateOf(const QString& text, const QLocale& locale, TypedNumber::Rules rules, double minimum,
                          double maximum, int decimals) {
  const std::optional<Decimal> number = TypedNumber::read(text, locale, rules);
  if (!number || std::is_neq(number->rounded(decimals) <=> *number)) return QValidator::Intermediate;
  const double value = number->toDouble();
  return value >= minimum && value <= maximum ? QValidator::Acceptable : QValidator::Intermediate;
}

std::optional<double> valueOf(const QString& text, const QLocale& locale, TypedNumber::Rules rules) {
  const std::optional<Decimal> number = TypedNumber::read(text, locale, rules);
  return number ? std::optional(number->toDouble()) : std::nullopt;
}

// A number as the box would show one, for its notes.
QString example(const QAbstractSpinBox& box, TypedNumber::Rules rules) {
  return rules.allowFraction ? box.locale().toString(1234.5, 'f', 1) : box.locale().toString(1234);
}

// Says while a text is typed that it reads as no number.
void noteTyping(QAbstractSpinBox* box, const QString& text, TypedNumber::Rules rules) {
  if (TypedNumber::validate(text, box->locale(), rules) == TypedNumber::State::invalid)
    FieldNote::show(box, localizedFormat(QStringLiteral("numberField.notANumber.%@"), {example(*box, rules)}));
  else
    FieldNote::clear(box);
}

// The text the box is about to refuse as its editing ends; empty when it takes it.
QString refusedText(QAbstractSpinBox& box, const QString& shownValue) {
  QString text = box.text();
  int position = 0;
  if (text == shownValue || box.validate(text, position) == QValidator::Acceptable) return {};
  return text;
}

// Whether a text was refused.
bool noteRefused(QAbstractSpinBox* box, const QString& typed, TypedNumber::Rules rules) {
  if (typed.isEmpty()) return false;
  FieldNote::show(box, localizedFormat(QStringLiteral("numberField.refused.%@.%@"), {typed, example(*box, rules)}));
  return true;
}

bool endsEditing(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

}  // namespace

TypedIntegerSpinBox::TypedIntegerSpinBox(QWidget* parent) : QSpinBox(parent) {
  setKeyboardTracking(false);
  connect(lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { noteTyping(this, text, kWholeNumbers); });
}

QValidator::State TypedIntegerSpinBox::validate(QString& text, int&) const {
  return stateOf(text, locale(), kWholeNumbers, minimum(), maximum(), 0);
}

int TypedIntegerSpinBox::valueFromText(const QString& text) const {
  const std::optional<double> number = valueOf(text, locale(), kWholeNumbers);
  return number ? int(std::clamp<double>(*number, minimum(), maximum())) : value();
}

// Qt's own fixup drops every grouping sign ("12,50" would become 1250): a text refused goes back
// to the value.
void TypedIntegerSpinBox::fixup(QString& text) const { text = textFromValue(value()); }

void TypedIntegerSpinBox::focusOutEvent(QFocusEvent* event) {
  const QString refused = refusedText(*this, textFromValue(value()));
  QSpinBox::focusOutEvent(event);
  noteRefused(this, refused, kWholeNumbers);
}

void TypedIntegerSpinBox::keyPressEvent(QKeyEvent* event) {
  if (FieldNote::clearedByEscape(this, event)) {
    lineEdit()->setText(textFromValue(value()));
    event->accept();
    return;
  }
  const QString refused = endsEditing(event) ? refusedText(*this, textFromValue(value())) : QString();
  QSpinBox::keyPressEvent(event);
  if (noteRefused(this, refused, kWholeNumbers)) event->accept();
}

TypedDecimalSpinBox::TypedDecimalSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  setKeyboardTracking(false);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { noteTyping(this, text, kNumbers); });
}

QValidator::State TypedDecimalSpinBox::validate(QString& text, int&) const {
  return stateOf(text, locale(), kNumbers, minimum(), maximum(), decimals());
}

double TypedDecimalSpinBox::valueFromText(const QString& text) const {
  const std::optional<double> number = valueOf(text, locale(), kNumbers);
  return number ? std::clamp(*number, minimum(), maximum()) : value();
}

void TypedDecimalSpinBox::fixup(QString& text) const { text = textFromValue(value()); }

void TypedDecimalSpinBox::focusOutEvent(QFocusEvent* event) {
  const QString refused = refusedText(*this, textFromValue(value()));
  QDoubleSpinBox::focusOutEvent(event);
  noteRefused(this, refused, kNumbers);
}

void TypedDecimalSpinBox::keyPressEvent(QKeyEvent* event) {
  if (FieldNote::clearedByEscape(this, event)) {
    lineEdit()->setText(textFromValue(value()));
    event->accept();
    return;
  }
  const QString refused = endsEditing(event) ? refusedText(*this, textFromValue(value())) : QString();
  QDoubleSpinBox::keyPressEvent(event);
  if (noteRefused(this, refused, kNumbers)) event->accept();
}

}  // namespace pellworth
