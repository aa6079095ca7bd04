#pragma once

#include "Decimal.h"

#include <QLocale>
#include <QString>

#include <iosfwd>
#include <optional>

namespace pellworth {

// A number as a person types it in a locale: decimal digits (any script's), at most one decimal
// separator, which is "." or the locale's own, and the locale's grouping sign where it groups
// three digits before the decimal separator ("1,234.50" in en_US, "1.234,50" in de_DE are
// 1234.5). A lone grouping sign that groups nothing is a decimal separator ("12,50" in en_US and
// "12.50" in de_DE are 12.5); any other placement of it is no number. Every numeric field of the
// application reads its text here, so one text means one number everywhere.
namespace TypedNumber {

enum class State { invalid, intermediate, acceptable };
// A state by its name, for a failing test's message.
void PrintTo(State state, std::ostream* os);

struct Rules {
  bool allowSign = false;     // a leading "-" (or the locale's minus sign) is taken
  bool allowFraction = true;  // false: integers only
};

// acceptable: a number, or the empty text; intermediate: on the way to one (a lone sign or
// separator, a group of fewer than three digits after an earlier group: "1,234,5");
// invalid: no typing can make it a number.
State validate(const QString& text, const QLocale& locale, Rules rules = {});
// The exact number of an acceptable, non-empty text; none otherwise.
std::optional<Decimal> read(const QString& text, const QLocale& locale, Rules rules = {});

}  // namespace TypedNumber
}  // namespace pellworth
