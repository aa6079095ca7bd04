/*
 * Judges a typed price at each key and reports through the taken signal the text the copy should
 * hold. The text from before the edit is kept in before_ and reported while the typed text is
 * refused. Return or loss of focus ends the edit: the field then shows either the formatted price
 * or the earlier text with a note. All changes made by code go through settle, which also closes
 * the edit.
 */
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
  // textEdited is emitted for user input but not for setText, so showing a price from code does
  // not begin an edit.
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
  // Equal text is left alone, as setText would move the cursor and clear the undo history.
  if (this->text() != text) setText(text);
}

// Checks go from readable, to present, to decimals, to size; the first that fails gives the note.
PriceField::Verdict PriceField::judge(const QString& text) const {
  switch (TypedNumber::validate(text, locale_)) {
    case TypedNumber::State::invalid:
      return {false, localizedFormat(QStringLiteral("priceField.notAPrice.%@"), {example()})};
    // Unfinished text is not taken, but gets no note while it may still become a price.
    case TypedNumber::State::intermediate: return {false, {}};
    case TypedNumber::State::acceptable: break;
  }
  const std::optional<Decimal> amount = TypedNumber::read(text, locale_);
  if (!amount) return {true, {}};  // no price
  const QString code = currency_->currentText();
  const int decimals = CurrencyFormatter::fractionDigits(code);
  if (const QString tooMany = decimalsNote(*amount, code); !tooMany.isEmpty()) return {false, tooMany};
  if (*amount >= Decimal(kLargestPrice)) {
    Decimal step(1);  // the currency's smallest amount
    // With two decimals the step goes from 1 to 0.1 to 0.01, so the note names the limit less
    // 0.01; with none it stays 1.
    for (int digit = 0; digit < decimals; ++digit) step /= Decimal(10);
    const Decimal largest = Decimal(kLargestPrice) - step;
    return {false, localizedFormat(QStringLiteral("priceField.tooLarge.%@"),
                                   {CurrencyFormatter::amountText(largest, code, locale_)})};
  }
  return {true, {}};
}

QString PriceField::decimalsNote(const Decimal& amount, const QString& code) {
  const int decimals = CurrencyFormatter::fractionDigits(code);
  // An amount that rounding leaves unchanged fits: at two decimals 12.5 passes and 12.505 does
  // not.
  if (amount.rounded(decimals) == amount) return {};
  if (decimals == 0) return localizedFormat(QStringLiteral("priceField.noDecimals.%@"), {code});
  return localizedFormat(QStringLiteral("priceField.decimals.%@.%lld"), {code, qint64(decimals)});
}

// An empty or unreadable field has no amount, so it stands in the way of no currency.
bool PriceField::takesCurrency(const QString& code) {
  const std::optional<Decimal> amount = price();
  const QString tooMany = amount ? decimalsNote(*amount, code) : QString();
  if (tooMany.isEmpty()) return true;
  FieldNote::show(this, tooMany);
  return false;
}

void PriceField::typed(const QString& text) {
  editing_ = true;
  const Verdict verdict = judge(text);
  if (verdict.note.isEmpty())
    FieldNote::clear(this);
  else
    FieldNote::show(this, verdict.note);
  emit taken(verdict.taken ? text : before_);
}

// Return followed by loss of focus handles the edit once, because settle has lowered editing_ by
// the second call.
void PriceField::finishEditing() {
  if (!editing_) return;
  // Copied before settle replaces the field's text, since the note quotes what was typed.
  const QString typed = text();
  const Verdict verdict = judge(typed);
  if (verdict.taken) {
    const std::optional<Decimal> amount = TypedNumber::read(typed, locale_);
    settle(amount ? CurrencyFormatter::amountText(*amount, currency_->currentText(), locale_) : QString());
    FieldNote::clear(this);
  } else {
    settle(before_);
    // A number the currency cannot take says why; any other text shows a price that would do.
    const bool aNumber = TypedNumber::validate(typed, locale_) == TypedNumber::State::acceptable;
    FieldNote::show(this, aNumber ? localizedFormat(QStringLiteral("priceField.notTaken.%@.%@"), {typed, verdict.note})
                                  : localizedFormat(QStringLiteral("priceField.refused.%@.%@"), {typed, example()}));
  }
  // settle has set before_ in both branches, so this sends exactly what the field now shows.
  emit taken(before_);
}

QString PriceField::example() const {
  return CurrencyFormatter::amountText(*Decimal::fromString(u"1234.5"), currency_->currentText(), locale_);
}

void PriceField::focusOutEvent(QFocusEvent* event) {
  // Runs before the base class, so that handlers of its editingFinished signal find the settled
  // text.
  finishEditing();
  QLineEdit::focusOutEvent(event);
}

void PriceField::keyPressEvent(QKeyEvent* event) {
  // Also ahead of the base class, which emits returnPressed for these keys.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) finishEditing();
  QLineEdit::keyPressEvent(event);
}

}  // namespace pellworth
