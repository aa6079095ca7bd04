#include "Views/Inventory/PriceField.h"

#include "CurrencyFormatter.h"
#include "FieldNote.h"
#include "Localization.h"
#include "TypedNumber.h"

#include <QComboBox>
#include <QKeyEvent>

namespace pellworth {

PriceField::PriceField(QLocale locale, const QComboBox* currency, QWidget* parent)
    : QLineEdit(parent), locale_(std::move(locale)), currency_(currency) {
  setMaxLength(20);
  connect(this, &QLineEdit::textEdited, this, &PriceField::typed);
}

void PriceField::showPrice(const QString& text) {
  // While a price is typed the form shows back what the field handed it (the typed text, or the
  // price from before while the text is none): the editing goes on. Any other text is a change
  // made elsewhere, or another copy.
  const bool typedTaken = TypedNumber::validate(this->text(), locale_) == TypedNumber::State::acceptable;
  if (editing_ && text == (typedTaken ? this->text() : before_)) return;
  settle(text);
}

std::optional<Decimal> PriceField::price() const { return TypedNumber::read(text(), locale_); }

void PriceField::settle(const QString& text) {
  editing_ = false;
  before_ = text;
  if (this->text() != text) setText(text);
}

void PriceField::typed(const QString& text) {
  editing_ = true;
  const TypedNumber::State state = TypedNumber::validate(text, locale_);
  if (state == TypedNumber::State::invalid)
    FieldNote::show(this, localizedFormat(QStringLiteral("priceField.notAPrice.%@"), {example()}));
  else
    FieldNote::clear(this);
  emit taken(state == TypedNumber::State::acceptable ? text : before_);
}

void PriceField::finishEditing() {
  if (!editing_) return;
  const QString typed = text();
  if (TypedNumber::validate(typed, locale_) == TypedNumber::State::acceptable) {
    const std::optional<Decimal> amount = TypedNumber::read(typed, locale_);
    settle(amount ? CurrencyFormatter::amountText(*amount, currency_->currentText(), locale_) : QString());
    FieldNote::clear(this);
  } else {
    settle(before_);
    FieldNote::show(this, localizedFormat(QStringLiteral("priceField.refused.%@.%@"), {typed, example()}));
  }
  emit taken(before_);
}

QString PriceField::example() const {
  return CurrencyFormatter::amountText(*Decimal::fromString(u"1234.5"), currency_->currentText(), locale_);
}

void PriceField::focusOutEvent(QFocusEvent* event) {
  finishEditing();
  QLineEdit::focusOutEvent(event);
}

void PriceField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) finishEditing();
  QLineEdit::keyPressEvent(event);
}

}  // namespace pellworth
