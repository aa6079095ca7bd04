/*
 * Pins down the behaviour of Decimal, a base-ten number held to 34 significant digits: parsing,
 * canonical text, comparison, arithmetic, rounding and conversion. Most tests are tables whose
 * rows enter as text through dec() or fromString and are checked as text through toString, so a
 * fault at either end shows up in many of them. The last test draws pseudo-random values instead
 * and checks algebraic identities on them. The tests share no state and can run in any order.
 */
#include "Decimal.h"

#include <gtest/gtest.h>
#include <QVariant>

#include <cmath>
#include <limits>
#include <random>

using pellworth::Decimal;

namespace pellworth {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// Decimal. A type without a printer is shown as raw bytes in failure messages.
void PrintTo(const Decimal& value, std::ostream* os) { *os << value.toString().toStdString(); }
}  // namespace pellworth

namespace {

// Text that does not parse is recorded as a failure and becomes zero, so the calling test runs on
// instead of reading an empty optional.
Decimal dec(const char* text) {
  const auto value = Decimal::fromString(QString::fromLatin1(text));
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(Decimal());
}

struct ParseCase {
  const char* input;
  const char* canonical;
};

TEST(Decimal, ParsesPlainAndScientificTextToMinimalDigits) {
  // Canonical text has no plus sign, exponent or needless zeros, and zero has no sign. The row
  // starting 1.2345 has 36 digits: the 34 kept end in 1234, the dropped 56 is over half, so they
  // become 1235. In the row of nines the carry runs through to a new leading digit.
  const ParseCase cases[] = {
      {"1.50", "1.5"},
      {"-3", "-3"},
      {"0.005", "0.005"},
      {"  42\n", "42"},
      {"+2", "2"},
      {".5", "0.5"},
      {"5.", "5"},
      {"-0", "0"},
      {"0.000", "0"},
      {"1.5e3", "1500"},
      {"1.5E-3", "0.0015"},
      {"1e+2", "100"},
      {"007.100", "7.1"},
      {"100", "100"},
      {"-0.0001", "-0.0001"},
      {"123456789012345678901234567890.1234", "123456789012345678901234567890.1234"},
      // more than 34 significant digits are rounded half away from zero
      {"1.23456789012345678901234567890123456", "1.234567890123456789012345678901235"},
      {"99999999999999999999999999999999999", "100000000000000000000000000000000000"},
      {"0e999999999999", "0"},
  };
  for (const auto& c : cases) {
    const auto value = Decimal::fromString(QString::fromLatin1(c.input));
    // Must stop the test, because the next line dereferences the optional.
    ASSERT_TRUE(value.has_value()) << c.input;
    EXPECT_EQ(value->toString(), QString::fromLatin1(c.canonical)) << c.input;
  }
}

TEST(Decimal, RejectsJunkAndNonFiniteText) {
  // An exponent needs digits on both sides of the e, and grouping or currency marks are not
  // skipped. Exponents far out of range are refused in both directions rather than turned into an
  // infinity or a zero.
  const char* inputs[] = {"",      " ",         ".",    "-",    "+",       "abc",      "1.2.3", "1,5",
                          "1 000", "--1",       "0x10", "1e",   "e5",      "1e+",      "nan",   "NaN",
                          "inf",   "-Infinity", "1.5$", "$1.5", "1e99999", "1e-99999", "12abc"};
  for (const char* input : inputs) {
    EXPECT_FALSE(Decimal::fromString(QString::fromLatin1(input)).has_value()) << input;
  }
}

TEST(Decimal, EqualityIgnoresTrailingZerosAndOrderingIsNumeric) {
  EXPECT_EQ(dec("1.50"), dec("1.5"));
  EXPECT_EQ(dec("100"), Decimal(100));
  EXPECT_EQ(dec("-0"), Decimal());
  EXPECT_LT(dec("-2"), dec("-1.5"));
  EXPECT_LT(dec("-0.001"), Decimal(0));
  EXPECT_LT(dec("0.999"), dec("1"));
  EXPECT_GT(dec("10"), dec("9.99999"));
  EXPECT_LT(dec("1e-30"), dec("1e-29"));
  // The left side is about 1.2e29, so it is larger although its leading digit is smaller: the
  // exponent has to count before the digits do.
  EXPECT_GT(dec("123456789012345678901234567890"), dec("9e28"));
}

struct ArithmeticCase {
  const char* a;
  char op;
  const char* b;
  const char* result;
};

TEST(Decimal, ArithmeticIsExactInBaseTen) {
  // Division by zero gives zero, not an error. In the last row the exact product is 10^68 - 2 *
  // 10^34 + 1; the final 1 lies far below the 34th digit and is dropped, which leaves 33 nines, an
  // 8 and 34 zeros.
  const ArithmeticCase cases[] = {
      {"0.1", '+', "0.2", "0.3"},
      {"1.10", '+', "2.205", "3.305"},
      {"5", '-', "7.25", "-2.25"},
      {"-1.5", '+', "1.5", "0"},
      {"-1.5", '-', "-0.5", "-1"},
      {"19.99", '*', "3", "59.97"},
      {"-0.5", '*', "0.5", "-0.25"},
      {"1.1", '*', "1.1", "1.21"},
      {"10", '/', "4", "2.5"},
      {"1", '/', "3", "0.3333333333333333333333333333333333"},
      {"2", '/', "3", "0.6666666666666666666666666666666667"},
      {"-1", '/', "8", "-0.125"},
      {"1", '/', "0", "0"},
      // magnitudes far apart: the tiny operand falls below the 34th digit
      {"1e30", '+', "1e-30", "1000000000000000000000000000000"},
      {"1e30", '-', "1e-30", "1000000000000000000000000000000"},
      // a difference that needs all 34 digits
      {"1", '-', "0.0000000000000000000000000000000001", "0.9999999999999999999999999999999999"},
      // a product of two 34-digit numbers is rounded back to 34 digits
      {"9999999999999999999999999999999999", '*', "9999999999999999999999999999999999",
       "99999999999999999999999999999999980000000000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    const Decimal a = dec(c.a), b = dec(c.b);
    Decimal result;
    switch (c.op) {
      case '+': result = a + b; break;
      case '-': result = a - b; break;
      case '*': result = a * b; break;
      case '/': result = a / b; break;
    }
    EXPECT_EQ(result.toString(), QString::fromLatin1(c.result)) << c.a << ' ' << c.op << ' ' << c.b;
  }
}

TEST(Decimal, ToFixedRoundsHalfAwayFromZero) {
  // The text is padded to the asked number of decimals, and a value that rounds to zero loses its
  // minus sign. A negative count acts as zero here: 1.5 at -3 gives 2, where rounding to thousands
  // would give 0.
  const struct {
    const char* value;
    int digits;
    const char* text;
  } cases[] = {
      {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"},  {"1.5", 2, "1.50"},    {"7", 2, "7.00"},
      {"0.5", 0, "1"},      {"-0.5", 0, "-1"},      {"-0.004", 2, "0.00"}, {"9.995", 2, "10.00"}, {"0.001", 3, "0.001"},
      {"123", 0, "123"},    {"0.0049", 2, "0.00"},  {"0.005", 2, "0.01"},  {"1.5", -3, "2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dec(c.value).toFixed(c.digits), QString::fromLatin1(c.text)) << c.value << " @" << c.digits;
  }
  // Unlike toFixed, rounded() takes a negative count as places left of the point: 1250 is 12.5
  // hundreds, and the tie goes away from zero to 13 hundreds.
  EXPECT_EQ(dec("1250").rounded(-2).toString(), "1300");
}

TEST(Decimal, HalfEvenRoundsTiesToTheEvenDigitOnly) {
  using R = Decimal::Rounding;
  // Only an exact tie looks at the neighbouring digit: 2.345 stays at the even 4, 2.355 moves to
  // the even 6, but 2.3451 is past the half and goes up to 2.35. With -1 digits, 12345 is 1234.5
  // tens and ends at 1234 tens.
  const struct {
    const char* value;
    int digits;
    const char* result;
  } cases[] = {
      {"2.345", 2, "2.34"}, {"2.355", 2, "2.36"}, {"2.3451", 2, "2.35"},  {"-2.345", 2, "-2.34"},
      {"0.5", 0, "0"},      {"1.5", 0, "2"},      {"2.5", 0, "2"},        {"2.50000001", 0, "3"},
      {"0.005", 2, "0"},    {"0.015", 2, "0.02"}, {"12345", -1, "12340"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dec(c.value).rounded(c.digits, R::halfEven).toString(), QString::fromLatin1(c.result))
        << c.value << " @" << c.digits;
  }
}

TEST(Decimal, ConvertsFromAndToDouble) {
  // The double nearest to 0.1 is really 0.1000000000000000055..., so the conversion has to give
  // the short decimal and not the exact binary value.
  EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
  EXPECT_EQ(Decimal::fromDouble(19.99).toString(), "19.99");
  EXPECT_EQ(Decimal::fromDouble(-1e21).toString(), "-1000000000000000000000");
  EXPECT_EQ(Decimal::fromDouble(5e-324).toString(), "0." + QString(323, u'0') + "5");
  // NaN and the infinities have no decimal counterpart and become zero.
  EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).isZero());
  EXPECT_TRUE(Decimal::fromDouble(-std::numeric_limits<double>::infinity()).isZero());
  EXPECT_DOUBLE_EQ(dec("19.99").toDouble(), 19.99);
  EXPECT_DOUBLE_EQ(dec("-0.005").toDouble(), -0.005);
  // Beyond a double's range: an infinity or a zero of the value's sign, never a zero for a huge value.
  EXPECT_EQ(dec("1e400").toDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(dec("-1e400").toDouble(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(dec("1e-400").toDouble(), 0.0);
  // Negative zero compares equal to 0.0, so only the sign bit can tell them apart.
  EXPECT_TRUE(std::signbit(dec("-1e-400").toDouble()));
}

TEST(Decimal, IntegerConstructionCoversTheWholeRange) {
  // The magnitude of the smallest qint64 does not fit in a qint64, so negating it in that type
  // would overflow.
  EXPECT_EQ(Decimal(std::numeric_limits<qint64>::min()).toString(), "-9223372036854775808");
  EXPECT_EQ(Decimal(std::numeric_limits<qint64>::max()).toString(), "9223372036854775807");
  EXPECT_EQ(Decimal(std::numeric_limits<quint64>::max()).toString(), "18446744073709551615");
  EXPECT_EQ(Decimal(-7).abs(), Decimal(7));
  EXPECT_TRUE(Decimal(-7).isNegative());
  EXPECT_FALSE((-Decimal()).isNegative());
}

TEST(Decimal, TravelsInsideQVariant) {
  const QVariant a = QVariant::fromValue(dec("1.50"));
  const QVariant b = QVariant::fromValue(dec("1.5"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.value<Decimal>().toString(), "1.5");
}

}  // namespace

namespace {

// Random values of up to 15 digits within a few powers of ten of each other: every sum,
// difference and product is exact in 34 digits, so the identities below must hold exactly.
TEST(Decimal, ArithmeticIdentitiesHoldOnRandomValues) {
  // A fixed seed makes each run draw the same values, so a failure can be repeated.
  std::mt19937_64 random(20240229);
  const auto randomDecimal = [&random] {
    const qint64 mantissa = qint64(random() % 1'000'000'000'000'000ULL) - 500'000'000'000'000LL;
    // Exponents run from -8 to 8. Two values are then at most 16 powers apart, so a sum needs at
    // most 31 digits and a product at most 30.
    const int exponent = int(random() % 17) - 8;
    const QString text = QString::number(mantissa) + "e" + QString::number(exponent);
    return Decimal::fromString(text).value();
  };
  for (int i = 0; i < 2000; ++i) {
    const Decimal a = randomDecimal(), b = randomDecimal();
    ASSERT_EQ((a + b) - b, a) << a.toString().toStdString() << " " << b.toString().toStdString();
    ASSERT_EQ(a + b, b + a);
    ASSERT_EQ(a * b, b * a);
    // Dividing by zero gives zero, so the identity would not hold for a zero b.
    if (!b.isZero()) {
      ASSERT_EQ((a * b) / b, a) << a.toString().toStdString() << " " << b.toString().toStdString();
    }
    ASSERT_EQ(a < b, (a - b).isNegative());
    ASSERT_EQ(Decimal::fromString(a.toString()), a);
    ASSERT_EQ(a.toDouble(), a.toString().toDouble());
  }
}

}  // namespace
