#include "TypedNumber.h"

#include <QList>

#include <ostream>

namespace pellworth::TypedNumber {

namespace {

// The locale's sign when it is one character, else none.
std::optional<QChar> singleSign(const QString& sign) {
  return sign.size() == 1 ? std::optional(sign.at(0)) : std::nullopt;
}

enum class Grouping { thousands, unfinished, none };

// How the runs of digits between grouping signs group: the first of one to three digits and every
// later one of three is thousands; a last run still short of three is unfinished.
Grouping groupingOf(const QList<qsizetype>& runs) {
  if (runs.first() < 1 || runs.first() > 3) return Grouping::none;
  for (qsizetype at = 1; at + 1 < runs.size(); ++at) {
    if (runs[at] != 3) return Grouping::none;
  }
  if (runs.last() == 3) return Grouping::thousands;
  return runs.last() < 3 ? Grouping::unfinished : Grouping::none;
}

struct Reading {
  State state = State::invalid;
  QString plain;  // ASCII digits, an optional leading "-" and at most one "."; empty for none
};

Reading invalid() { return {}; }

Reading readText(const QString& text, const QLocale& locale, Rules rules) {
  if (text.isEmpty()) return {State::acceptable, {}};
  QStringView body(text);
  bool negative = false;
  if (rules.allowSign && (body.front() == u'-' || body.startsWith(locale.negativeSign()))) {
    negative = true;
    body = body.mid(body.front() == u'-' ? 1 : locale.negativeSign().size());
  }
  const std::optional<QChar> localPoint = singleSign(locale.decimalPoint());
  const std::optional<QChar> group = singleSign(locale.groupSeparator());

  QString digits;
  QList<qsizetype> runs{0};  // digits before the decimal separator, split at grouping signs
  std::optional<qsizetype> point;  // where the decimal separator stands among the digits
  for (const QChar ch : body) {
    if (ch.isDigit()) {
      digits.append(QChar(u'0' + ch.digitValue()));
      if (!point) ++runs.last();
    } else if (ch == group) {
      if (point) return invalid();  // grouping only stands before the separator
      runs.append(0);
    } else if (ch == u'.' || ch == localPoint) {
      if (point) return invalid();
      point = digits.size();
    } else {
      return invalid();
    }
  }

  State state = State::acceptable;
  if (runs.size() > 1) {
    const Grouping grouping = groupingOf(runs);
    // One grouping sign that groups nothing, with no other separator, is the decimal one.
    const bool decimalSign = !point && runs.size() == 2 && rules.allowFraction;
    if (grouping == Grouping::thousands) {
      // the signs count for nothing
    } else if (decimalSign) {
      point = runs.first();
    } else if (grouping == Grouping::unfinished && !point) {
      state = State::intermediate;
    } else {
      return invalid();
    }
  }
  if (point && !rules.allowFraction) return invalid();
  if (digits.isEmpty()) return {State::intermediate, {}};
  if (state != State::acceptable) return {state, {}};

  QString plain = negative ? QStringLiteral("-") : QString();
  plain += point ? digits.left(*point) : digits;
  if (point && *point < digits.size()) plain += u'.' + digits.mid(*point);
  return {State::acceptable, plain};
}

}  // namespace

void PrintTo(State state, std::ostream* os) {
  switch (state) {
    case State::invalid: *os << "invalid"; return;
    case State::intermediate: *os << "intermediate"; return;
    case State::acceptable: *os << "acceptable"; return;
  }
  *os << "State(" << int(state) << ')';
}

State validate(const QString& text, const QLocale& locale, Rules rules) {
  return readText(text, locale, rules).state;
}

std::optional<Decimal> read(const QString& text, const QLocale& locale, Rules rules) {
  const Reading reading = readText(text, locale, rules);
  if (reading.state != State::acceptable || reading.plain.isEmpty()) return std::nullopt;
  return Decimal::fromString(reading.plain);
}

}  // namespace pellworth::TypedNumber
