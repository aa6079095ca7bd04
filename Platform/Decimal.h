#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <concepts>
#include <optional>
#include <type_traits>

class QDebug;

namespace pellworth {

// An exact base-10 number for money: a coefficient of at most 34 decimal digits and a
// power-of-ten exponent. Parsing, formatting and arithmetic never go through binary floating
// point, so 0.1 + 0.2 == 0.3 and 1.50 == 1.5. Results that need more than 34 significant
// digits (products, quotients, sums of very different magnitudes) are rounded half away from
// zero. Division by zero gives zero; callers check isZero() first when that matters.
class Decimal {
 public:
  static constexpr int kPrecision = 34;

  enum class Rounding { halfAwayFromZero, halfEven };

  constexpr Decimal() = default;
  // Any integer, implicitly, so that `price * 2` and `total == 0` read naturally.
  template <std::integral T>
  requires(!std::same_as<T, bool>) Decimal(T value)  // NOLINT(google-explicit-constructor)
      : Decimal(fromInteger(isBelowZero(value), magnitudeOf(value))) {}
  // A double would be truncated silently: use fromDouble or fromString.
  template <std::floating_point T>
  Decimal(T) = delete;

  // Plain or scientific base-10 text: "1.50", "-3", "0.005", ".5", "+2", "1.5e3". Surrounding
  // white space is ignored; anything else (junk, separators, "nan", "inf") gives nullopt.
  static std::optional<Decimal> fromString(QStringView text);
  // The shortest digits that read back as the same double. Non-finite values give zero:
  // callers check std::isfinite first.
  static Decimal fromDouble(double value);

  // Minimal plain digits: 1.50 -> "1.5", 100 -> "100", -0.005 -> "-0.005".
  QString toString() const;
  // Exactly `digits` decimals (0..kPrecision), rounded half away from zero: 2.345 -> "2.35".
  QString toFixed(int digits) const;
  // Rounded to `digits` decimals (negative: to tens, hundreds, ...); halfEven is the
  // banker's rounding of currency display.
  Decimal rounded(int digits, Rounding rounding = Rounding::halfAwayFromZero) const;
  // The nearest double; beyond the largest, an infinity of the value's sign, below the smallest,
  // a zero of its sign.
  double toDouble() const;

  bool isZero() const { return coefficient_ == 0; }
  bool isNegative() const { return negative_; }
  Decimal abs() const;

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
  Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
  Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

  // Values are kept canonical (no trailing zeros in the coefficient), so equal numbers
  // compare equal member by member.
  friend bool operator==(const Decimal&, const Decimal&) = default;
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  using Coefficient = unsigned __int128;
  friend struct DecimalMath;

  static Decimal fromInteger(bool negative, Coefficient magnitude);
  template <std::integral T>
  static constexpr bool isBelowZero(T value) {
    if constexpr (std::is_signed_v<T>) return value < 0;
    return false;
  }
  template <std::integral T>
  static constexpr Coefficient magnitudeOf(T value) {
    if (isBelowZero(value)) return Coefficient(-(value + 1)) + 1;  // no overflow at the minimum
    return Coefficient(value);
  }

  Coefficient coefficient_ = 0;
  int exponent_ = 0;
  bool negative_ = false;
};

QDebug operator<<(QDebug debug, const Decimal& value);
size_t qHash(const Decimal& value, size_t seed = 0);

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::Decimal)
