/*
 * Turns an optional amount and currency into the label's text, once at construction and again at
 * each setValue.
 */
#include "PriceLabel.h"

#include "CurrencyFormatter.h"

namespace pellworth {

PriceLabel::PriceLabel(std::optional<Decimal> value, std::optional<QString> currency, QWidget* parent)
    : QLabel(parent) {
  // Set before the first text, so QLabel never has to guess whether an amount is rich text.
  setTextFormat(Qt::PlainText);
  setValue(std::move(value), std::move(currency));
}

void PriceLabel::setValue(std::optional<Decimal> value, std::optional<QString> currency) {
  setText(CurrencyFormatter::format(value, currency));
}

}  // namespace pellworth
