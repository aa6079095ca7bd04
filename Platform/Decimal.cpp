/*
 * Implements a decimal floating-point number: a sign, an integer coefficient of at most 34 digits
 * and a power-of-ten exponent. The arithmetic operators and parsing go to DecimalMath, which
 * computes in 128 or 256 bits and passes new results through make(), where they are rounded to 34
 * digits, stripped of trailing zeros and kept within the exponent's range. Comparison, negation
 * and hashing rely on the single form this gives a value, in which zero has no sign. Conversion to
 * and from double goes through text.
 */
#include "Decimal.h"

#include <QDebug>
#include <QHashFunctions>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace pellworth {

namespace {

using u128 = unsigned __int128;
using u64 = std::uint64_t;

// Bounds of the power of ten that scales the integer coefficient, so the smallest magnitude above
// zero is 1e-6176 and the largest lies just below 1e6178.
constexpr int kMaxExponent = 6144;
constexpr int kMinExponent = -6176;

// 128 bits hold powers up to 10^38; the largest asked for here is 10^34.
constexpr u128 pow10(int n) {
  u128 result = 1;
  for (int i = 0; i < n; ++i) result *= 10;
  return result;
}
constexpr u128 kCoefficientLimit = pow10(Decimal::kPrecision);  // first value with 35 digits

// Unsigned 256-bit integer: just enough to hold the exact product of two coefficients and
// the aligned sum of two operands before they are rounded back to 34 digits.
struct U256 {
  std::array<u64, 4> limb{};  // least significant first

  U256() = default;
  explicit U256(u128 value) {
    limb[0] = static_cast<u64>(value);
    limb[1] = static_cast<u64>(value >> 64);
  }

  bool isZero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }
  bool fitsIn128() const { return (limb[2] | limb[3]) == 0; }
  u128 low128() const { return (static_cast<u128>(limb[1]) << 64) | limb[0]; }

  // A carry out of the top limb is lost, so callers must keep the product below 2^256.
  void multiplySmall(u64 factor) {
    u128 carry = 0;
    for (auto& word : limb) {
      const u128 product = static_cast<u128>(word) * factor + carry;
      word = static_cast<u64>(product);
      carry = product >> 64;
    }
  }
  u64 divideSmall(u64 divisor) {  // returns the remainder
    u128 remainder = 0;
    for (int i = 3; i >= 0; --i) {
      // The remainder is below the divisor, so each partial quotient fits in one limb.
      const u128 current = (remainder << 64) | limb[i];
      limb[i] = static_cast<u64>(current / divisor);
      remainder = current % divisor;
    }
    return static_cast<u64>(remainder);
  }
  void add(const U256& other) {
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
      const u128 sum = static_cast<u128>(limb[i]) + other.limb[i] + carry;
      limb[i] = static_cast<u64>(sum);
      carry = sum >> 64;
    }
  }
  void subtract(const U256& other) {  // requires *this >= other
    u64 borrow = 0;
    for (int i = 0; i < 4; ++i) {
      const u128 lhs = limb[i];
      // Widened before the borrow is added, since a limb of all ones plus one would wrap to zero
      // in 64 bits.
      const u128 rhs = static_cast<u128>(other.limb[i]) + borrow;
      limb[i] = static_cast<u64>(lhs - rhs);
      borrow = lhs < rhs ? 1 : 0;
    }
  }
  // Written out because the limbs are stored lowest first, and a defaulted comparison would start
  // at the least significant one.
  friend std::strong_ordering operator<=>(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i) {
      if (a.limb[i] != b.limb[i]) return a.limb[i] <=> b.limb[i];
    }
    return std::strong_ordering::equal;
  }
  friend bool operator==(const U256&, const U256&) = default;

  // Schoolbook multiplication on 64-bit halves: each partial product is added at the limb given by
  // the sum of its halves' positions. Two 34-digit coefficients give at most 68 digits, well
  // within 256 bits.
  static U256 product(u128 a, u128 b) {
    const u64 a0 = static_cast<u64>(a), a1 = static_cast<u64>(a >> 64);
    const u64 b0 = static_cast<u64>(b), b1 = static_cast<u64>(b >> 64);
    U256 result;
    const auto accumulate = [&result](int at, u128 value) {
      U256 part;
      part.limb[at] = static_cast<u64>(value);
      if (at + 1 < 4) part.limb[at + 1] = static_cast<u64>(value >> 64);
      result.add(part);
    };
    accumulate(0, static_cast<u128>(a0) * b0);
    accumulate(1, static_cast<u128>(a0) * b1);
    accumulate(1, static_cast<u128>(a1) * b0);
    accumulate(2, static_cast<u128>(a1) * b1);
    return result;
  }
};

// Zero counts as no digits, which divide() relies on to leave leading zeros of a quotient out of
// its precision.
int digitCount(u128 value) {
  int digits = 0;
  while (value != 0) {
    value /= 10;
    ++digits;
  }
  return digits;
}

int digitCount(U256 value) {
  int digits = 0;
  // Divides in 256 bits only until the rest fits the cheaper 128-bit count.
  while (!value.fitsIn128()) {
    value.divideSmall(10);
    ++digits;
  }
  return digits + digitCount(value.low128());
}

// Drops `count` low digits and rounds what is left. Half away from zero looks only at the most
// significant dropped digit; half-even also needs to know whether anything below it is non-zero.
// The result may gain a digit (999.5 -> 1000).
U256 dropDigits(U256 value, int count, Decimal::Rounding rounding = Decimal::Rounding::halfAwayFromZero) {
  if (count <= 0) return value;
  bool belowRoundingDigit = false;
  for (int i = 0; i < count - 1; ++i) {
    belowRoundingDigit = value.divideSmall(10) != 0 || belowRoundingDigit;
    if (value.isZero()) return value;  // everything down to the rounding digit is gone
  }
  const u64 roundingDigit = value.divideSmall(10);
  bool up = roundingDigit >= 5;
  // An exact tie goes to the even neighbour: 25 less one digit gives 2 and 35 gives 4. But 251
  // less two digits gives 3, because the 1 below the 5 makes it more than half.
  if (rounding == Decimal::Rounding::halfEven && roundingDigit == 5 && !belowRoundingDigit) {
    up = (value.limb[0] & 1) != 0;
  }
  if (up) value.add(U256(static_cast<u128>(1)));
  return value;
}

std::string digitsOf(u128 value) {
  if (value == 0) return "0";
  std::string text;
  while (value != 0) {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return text;
}

}  // namespace

struct DecimalMath {
  // Builds a canonical value: at most 34 digits, no trailing zeros, exponent in range.
  static Decimal make(bool negative, U256 coefficient, qint64 exponent) {
    // The coefficient may come in with up to 256 bits; each digit dropped raises the exponent by
    // one, so the value keeps its scale.
    const int excess = digitCount(coefficient) - Decimal::kPrecision;
    if (excess > 0) {
      coefficient = dropDigits(coefficient, excess);
      exponent += excess;
      // 34 nines rounded up become 10^34, which has 35 digits; the last is zero, so dividing it
      // away loses nothing.
      if (digitCount(coefficient) > Decimal::kPrecision) {  // rounding carried into a new digit
        coefficient.divideSmall(10);
        ++exponent;
      }
    }
    if (exponent < kMinExponent) {
      const qint64 drop = kMinExponent - exponent;
      // Below the smallest exponent, digits are given up to reach it: 15e-6177 becomes 2e-6176. A
      // drop of more than 35 places leaves nothing of 34 digits, not even by rounding.
      coefficient = drop > Decimal::kPrecision + 1 ? U256() : dropDigits(coefficient, int(drop));
      exponent = kMinExponent;
    }
    // At most 34 digits are left by now, so the low half holds the whole coefficient.
    u128 digits = coefficient.low128();
    Decimal result;
    // Zero is returned before the sign and exponent are stored, so a negative result that rounds
    // to zero loses its sign.
    if (digits == 0) return result;
    while (digits % 10 == 0) {
      digits /= 10;
      ++exponent;
    }
    // An exponent above the limit can be lowered while the coefficient has room: 1e6150 is stored
    // as 1000000e6144. Such values keep trailing zeros, yet still have one form each.
    while (exponent > kMaxExponent && digits < kCoefficientLimit / 10) {
      digits *= 10;
      --exponent;
    }
    if (exponent > kMaxExponent) {  // beyond any amount of money: saturate
      digits = kCoefficientLimit - 1;
      exponent = kMaxExponent;
    }
    result.coefficient_ = digits;
    result.exponent_ = int(exponent);
    result.negative_ = negative;
    return result;
  }

  // The coefficient widened to exactly 34 digits, with the matching exponent.
  static std::pair<u128, qint64> padded(const Decimal& value) {
    // 1.5, held as 15e-1, lacks 32 digits and becomes 15 * 10^32 with exponent -33. The exponent
    // may fall below kMinExponent here, as the pair is used just for comparing and aligning.
    const int missing = Decimal::kPrecision - digitCount(value.coefficient_);
    return {value.coefficient_ * pow10(missing), qint64(value.exponent_) - missing};
  }

  static int compareMagnitude(const Decimal& a, const Decimal& b) {
    if (a.isZero() || b.isZero()) return int(!a.isZero()) - int(!b.isZero());
    const auto [ca, ea] = padded(a);
    const auto [cb, eb] = padded(b);
    // Both coefficients have exactly 34 digits, so a higher exponent alone means a larger
    // magnitude.
    if (ea != eb) return ea < eb ? -1 : 1;
    if (ca != cb) return ca < cb ? -1 : 1;
    return 0;
  }

  // Also serves subtraction: negateB flips the sign of b. For 1.5 + 0.25 the padded exponents are
  // -33 and -34, so the first coefficient is multiplied by 10 once, and the sum 175 * 10^32 at
  // exponent -34 is reduced by make() to 175e-2.
  static Decimal add(const Decimal& a, bool negateB, const Decimal& b) {
    const bool bNegative = b.negative_ != negateB;
    if (b.isZero()) return a;
    if (a.isZero()) return make(bNegative, U256(b.coefficient_), b.exponent_);
    auto [ca, ea] = padded(a);
    auto [cb, eb] = padded(b);
    bool aNegative = a.negative_, otherNegative = bNegative;
    const Decimal* larger = &a;
    // From here on ca and ea belong to the operand with the higher padded exponent, and the signs
    // are swapped along with them.
    if (ea < eb) {
      std::swap(ca, cb);
      std::swap(ea, eb);
      std::swap(aNegative, otherNegative);
      larger = &b;
    }
    // A gap of 36 or more puts the smaller operand below a hundredth of that last digit, too
    // little to change the rounded result even when subtracting from a power of ten. Up to 35, the
    // shifted coefficient has at most 69 digits and fits in 256 bits.
    const qint64 shift = ea - eb;
    // The smaller operand lies wholly below half a unit of the larger one's last digit.
    if (shift > Decimal::kPrecision + 1) {
      return larger == &a ? a : make(bNegative, U256(b.coefficient_), b.exponent_);
    }
    U256 big(ca);
    for (qint64 i = 0; i < shift; ++i) big.multiplySmall(10);
    const U256 small(cb);
    if (aNegative == otherNegative) {
      big.add(small);
      return make(aNegative, big, eb);
    }
    if (big >= small) {
      big.subtract(small);
      return make(aNegative, big, eb);
    }
    // Reached just when the padded exponents are equal, since any shift makes big the larger. The
    // result takes the other operand's sign.
    U256 difference = small;
    difference.subtract(big);
    return make(otherNegative, difference, eb);
  }

  static Decimal multiply(const Decimal& a, const Decimal& b) {
    return make(a.negative_ != b.negative_, U256::product(a.coefficient_, b.coefficient_),
                qint64(a.exponent_) + b.exponent_);
  }

  // Long division, one digit at a time, to one digit beyond the precision for rounding.
  static Decimal divide(const Decimal& a, const Decimal& b) {
    // Division by zero gives zero instead of an error, so callers who must tell the two apart have
    // to test the divisor first.
    if (a.isZero() || b.isZero()) return {};
    const u128 divisor = b.coefficient_;
    u128 quotient = a.coefficient_ / divisor;
    u128 remainder = a.coefficient_ % divisor;
    qint64 exponent = qint64(a.exponent_) - b.exponent_;
    // Stops when the division comes out even or the quotient has 35 digits. 1/32 takes five steps
    // to 3125e-5; 1/3 stops at 35 threes, which make() rounds to 34. The remainder left over can
    // be ignored, as rounding half away from zero looks at the 35th digit alone.
    while (remainder != 0 && digitCount(quotient) <= Decimal::kPrecision) {
      remainder *= 10;
      quotient = quotient * 10 + remainder / divisor;
      remainder %= divisor;
      --exponent;
    }
    return make(a.negative_ != b.negative_, U256(quotient), exponent);
  }

  // Accepts surrounding space, a sign, digits with at most one point and an optional exponent;
  // anything left over gives nullopt.
  static std::optional<Decimal> parse(QStringView text) {
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

    U256 coefficient;
    int keptDigits = 0;  // significant digits held in the coefficient (precision + 1 at most)
    qint64 exponent = 0;
    bool anyDigit = false, seenPoint = false;
    for (; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == u'.' && !seenPoint) {
        seenPoint = true;
        continue;
      }
      if (c < u'0' || c > u'9') break;
      anyDigit = true;
      const int digit = c.unicode() - u'0';
      if (keptDigits <= Decimal::kPrecision) {
        // Leading zeros take up no precision but still move the scale after the point: 0.05
        // becomes 5 with exponent -2.
        if (keptDigits > 0 || digit != 0) {
          coefficient.multiplySmall(10);
          coefficient.add(U256(static_cast<u128>(digit)));
          ++keptDigits;
        }
        if (seenPoint) --exponent;
      } else if (!seenPoint) {  // beyond what can be kept (the 35th digit rounds): only the scale moves
        ++exponent;
      }
    }
    if (!anyDigit) return std::nullopt;

    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
      ++i;
      bool exponentNegative = false;
      if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) exponentNegative = text[i++] == u'-';
      qint64 written = 0;
      bool exponentDigit = false;
      for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        exponentDigit = true;
        // Capped so that a very long exponent cannot overflow; the cap is far outside the accepted
        // range, and the loop still reads the remaining digits.
        written = std::min<qint64>(written * 10 + (text[i].unicode() - u'0'), 1'000'000'000);
      }
      if (!exponentDigit) return std::nullopt;
      exponent += exponentNegative ? -written : written;
    }
    if (i != text.size()) return std::nullopt;
    if (coefficient.isZero()) return Decimal();

    const qint64 top = exponent + digitCount(coefficient) - 1;  // position of the leading digit
    // Values just past either end still reach make(): 1e6178 saturates and 5e-6177 rounds up to
    // 1e-6176. One place further out, as with 1e6179 or 9e-6178, the text is refused.
    if (top > kMaxExponent + Decimal::kPrecision || top < kMinExponent - 1) return std::nullopt;
    return make(negative, coefficient, exponent);
  }
};

// A magnitude of more than 34 digits is rounded by make().
Decimal Decimal::fromInteger(bool negative, Coefficient magnitude) {
  return DecimalMath::make(negative, U256(magnitude), 0);
}

std::optional<Decimal> Decimal::fromString(QStringView text) { return DecimalMath::parse(text); }

Decimal Decimal::fromDouble(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 becomes exactly 1e-1 and not its long binary expansion. NaN and infinities were turned
  // into a default Decimal above.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return {};
  return fromString(QString::fromLatin1(buffer, end - buffer)).value_or(Decimal());
}

// Writes plain notation without an exponent, so a large exponent gives thousands of zeros.
QString Decimal::toString() const {
  if (isZero()) return QStringLiteral("0");
  std::string digits = digitsOf(coefficient_);
  if (exponent_ >= 0) {
    digits.append(size_t(exponent_), '0');
  } else {
    // Number of digits before the point: 15e-1 gives 1 and "1.5"; 5e-3 gives -2, so two zeros go
    // in front and the text is "0.005".
    const qint64 point = qint64(digits.size()) + exponent_;
    if (point > 0) {
      digits.insert(size_t(point), 1, '.');
    } else {
      std::string fraction("0.");
      fraction.append(size_t(-point), '0');
      digits = fraction.append(digits);
    }
  }
  if (negative_) digits.insert(digits.begin(), '-');
  return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

Decimal Decimal::rounded(int digits, Rounding rounding) const {
  // How many low digits of the coefficient to give up: 2.345 is 2345e-3, so two decimals drop one
  // digit and give 2.35. Negative `digits` round left of the point: 1250 at -2 gives 1300.
  const qint64 drop = -qint64(digits) - exponent_;
  if (isZero() || drop <= 0) return *this;
  const int available = digitCount(coefficient_);
  // With drop equal to the digit count, rounding can still reach one unit: 0.006 to two decimals
  // gives 0.01.
  if (drop > available) return {};  // even the first dropped digit is zero
  return DecimalMath::make(negative_, dropDigits(U256(coefficient_), int(drop), rounding), qint64(exponent_) + drop);
}

QString Decimal::toFixed(int digits) const {
  digits = std::clamp(digits, 0, kPrecision);
  QString text = rounded(digits).toString();
  if (digits == 0) return text;
  qsizetype point = text.indexOf(u'.');
  if (point < 0) {
    text.append(u'.');
    point = text.size() - 1;
  }
  const qsizetype decimals = text.size() - point - 1;
  // Stored values have no trailing zeros, so they are added back here: 2 with two digits becomes
  // "2.00". After rounded() there are never more decimals than asked for, so the count is not
  // negative.
  text.append(QString(digits - decimals, u'0'));
  return text;
}

double Decimal::toDouble() const {
  std::string text(negative_ ? "-" : "");
  text.append(digitsOf(coefficient_)).append("e").append(std::to_string(exponent_));
  double value = 0;
  // The library rounds the whole text to a double once. With at most 34 digits, a value too large
  // for a double must have a positive exponent, which is how the fallback tells overflow from
  // underflow.
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) return value;
  // Out of range: infinity above the largest double, a zero of the value's sign below the smallest.
  const double magnitude = exponent_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative_ ? -magnitude : magnitude;
}

Decimal Decimal::abs() const {
  Decimal result = *this;
  result.negative_ = false;
  return result;
}

Decimal Decimal::operator-() const {
  Decimal result = *this;
  // Zero stays unsigned, because the ordering compares signs first and would put a negative zero
  // below zero.
  result.negative_ = !isZero() && !negative_;
  return result;
}

Decimal operator+(const Decimal& a, const Decimal& b) { return DecimalMath::add(a, false, b); }
Decimal operator-(const Decimal& a, const Decimal& b) { return DecimalMath::add(a, true, b); }
Decimal operator*(const Decimal& a, const Decimal& b) { return DecimalMath::multiply(a, b); }
Decimal operator/(const Decimal& a, const Decimal& b) { return DecimalMath::divide(a, b); }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  const int magnitude = DecimalMath::compareMagnitude(a, b);
  // Between two negatives the larger magnitude is the smaller value, so -3 sorts before -2.
  const int signedOrder = a.negative_ ? -magnitude : magnitude;
  return signedOrder <=> 0;
}

QDebug operator<<(QDebug debug, const Decimal& value) {
  QDebugStateSaver saver(debug);
  debug.nospace() << "Decimal(" << value.toString() << ')';
  return debug;
}

// Hashing the text works because a value has one stored form and therefore one text.
size_t qHash(const Decimal& value, size_t seed) { return qHash(value.toString(), seed); }

}  // namespace pellworth
