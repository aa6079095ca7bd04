#include "TypedNumberSpinBox.h"

#include "TypedNumber.h"

#include <algorithm>
#include <compare>

namespace pellworth {

namespace {

constexpr TypedNumber::Rules kWholeNumbers{.allowSign = true, .allowFraction = false};
constexpr TypedNumber::Rules kNumbers{.allowSign = true, .allowFraction = true};

// A number within the box's range and with no more decimals than it keeps (more would be stored
// rounded: not as typed) is acceptable.
QValidator::State stateOf(const QString& text, const QLocale& locale, TypedNumber::Rules rules, double minimum,
                          double maximum, int decimals) {
  switch (TypedNumber::validate(text, locale, rules)) {
    case TypedNumber::State::invalid: return QValidator::Invalid;
    case TypedNumber::State::intermediate: return QValidator::Intermediate;
    case TypedNumber::State::acceptable: break;
  }
  const std::optional<Decimal> number = TypedNumber::read(text, locale, rules);
  if (!number) return QValidator::Intermediate;  // the empty text
  if (std::is_neq(number->rounded(decimals) <=> *number)) return QValidator::Invalid;
  const double value = number->toDouble();
  return value >= minimum && value <= maximum ? QValidator::Acceptable : QValidator::Invalid;
}

std::optional<double> valueOf(const QString& text, const QLocale& locale, TypedNumber::Rules rules) {
  const std::optional<Decimal> number = TypedNumber::read(text, locale, rules);
  return number ? std::optional(number->toDouble()) : std::nullopt;
}

}  // namespace

QValidator::State TypedIntegerSpinBox::validate(QString& text, int&) const {
  // A fraction is kept as unfinished rather than refused: refused, the digits typed after its
  // separator would join the whole part ("12,50" in de_DE would become 1250). Editing then ends on
  // the value.
  const QLocale locale = this->locale();
  if (TypedNumber::validate(text, locale, kWholeNumbers) == TypedNumber::State::invalid &&
      TypedNumber::validate(text, locale, kNumbers) != TypedNumber::State::invalid)
    return QValidator::Intermediate;
  return stateOf(text, locale, kWholeNumbers, minimum(), maximum(), 0);
}

int TypedIntegerSpinBox::valueFromText(const QString& text) const {
  const std::optional<double> number = valueOf(text, locale(), kWholeNumbers);
  return number ? int(std::clamp<double>(*number, minimum(), maximum())) : value();
}

// Qt's own fixup drops every grouping sign ("12,50" would become 1250); an unfinished text goes
// back to the value.
void TypedIntegerSpinBox::fixup(QString& text) const { text = textFromValue(value()); }

QValidator::State TypedDecimalSpinBox::validate(QString& text, int&) const {
  return stateOf(text, locale(), kNumbers, minimum(), maximum(), decimals());
}

double TypedDecimalSpinBox::valueFromText(const QString& text) const {
  const std::optional<double> number = valueOf(text, locale(), kNumbers);
  return number ? std::clamp(*number, minimum(), maximum()) : value();
}

void TypedDecimalSpinBox::fixup(QString& text) const { text = textFromValue(value()); }

}  // namespace pellworth
