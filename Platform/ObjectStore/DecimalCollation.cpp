/*
 * Compares decimal texts digit by digit, without converting them to a number, so length and
 * precision have no limit. parse splits a text into sign, integer and fraction views with the
 * padding zeros cut off, and compareMagnitudes compares those views. The views point into the
 * caller's text, which must outlive the comparison.
 */
#include "ObjectStore/DecimalCollation.h"

#include <optional>

namespace pellworth {

namespace {

struct Numeral {
  bool negative = false;
  QByteArrayView integer;   // without leading zeros
  QByteArrayView fraction;  // without trailing zeros
  bool isZero() const { return integer.isEmpty() && fraction.isEmpty(); }
};

bool allDigits(QByteArrayView text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<Numeral> parse(QByteArrayView text) {
  Numeral numeral;
  if (text.startsWith('-') || text.startsWith('+')) {
    numeral.negative = text.front() == '-';
    text = text.sliced(1);
  }
  const auto point = text.indexOf('.');
  QByteArrayView integer = point < 0 ? text : text.first(point);
  QByteArrayView fraction = point < 0 ? QByteArrayView() : text.sliced(point + 1);
  // One side of the point may be empty, as in ".5" or "5.", but not both.
  if ((integer.isEmpty() && fraction.isEmpty()) || !allDigits(integer) || !allDigits(fraction)) return std::nullopt;
  while (!integer.isEmpty() && integer.front() == '0') integer = integer.sliced(1);
  while (!fraction.isEmpty() && fraction.back() == '0') fraction.chop(1);
  numeral.integer = integer;
  numeral.fraction = fraction;
  // "-0.0" must equal "0", so zero drops its sign.
  if (numeral.isZero()) numeral.negative = false;
  return numeral;
}

int sign(int value) { return (value > 0) - (value < 0); }

int compareMagnitudes(const Numeral& a, const Numeral& b) {
  // Without leading zeros, more digits mean a larger number: "12" beats "3" although '1' sorts
  // before '3'.
  if (a.integer.size() != b.integer.size()) return a.integer.size() < b.integer.size() ? -1 : 1;
  if (const int c = a.integer.compare(b.integer)) return sign(c);
  return sign(a.fraction.compare(b.fraction));  // digit strings without trailing zeros order as fractions
}

}  // namespace

int compareDecimalTexts(QUtf8StringView a, QUtf8StringView b) {
  const QByteArrayView bytesA(a.data(), a.size());
  const QByteArrayView bytesB(b.data(), b.size());
  const auto numeralA = parse(bytesA);
  const auto numeralB = parse(bytesB);
  if (!numeralA || !numeralB) {
    if (numeralA) return -1;
    if (numeralB) return 1;
    return sign(bytesA.compare(bytesB));
  }
  if (numeralA->negative != numeralB->negative) return numeralA->negative ? -1 : 1;
  const int magnitude = compareMagnitudes(*numeralA, *numeralB);
  // For "-12.50" and "-3" the magnitudes give 1, turned to -1 here.
  return numeralA->negative ? -magnitude : magnitude;
}

}  // namespace pellworth
