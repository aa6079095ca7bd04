#include "TypedNumber.h"

#include <gtest/gtest.h>

using namespace pellworth;
using State = TypedNumber::State;

namespace {

struct Case {
  const char* locale;
  QString text;
  State state;
  std::optional<QString> number;  // what is read, as plain digits
};

// One text, one number, in each of the locales the application is tried under. A grouping sign
// counts where it groups thousands before the decimal separator; a lone one that groups nothing
// is the decimal separator; anywhere else the text is no number.
const Case kCases[] = {
    {"en_US", "1,234.50", State::acceptable, "1234.5"},
    {"en_US", "1,234", State::acceptable, "1234"},
    {"en_US", "1,234,567", State::acceptable, "1234567"},
    {"en_US", "1,234,567.5", State::acceptable, "1234567.5"},
    {"en_US", "12,50", State::acceptable, "12.5"},
    {"en_US", "12.50", State::acceptable, "12.5"},
    {"en_US", "1,5", State::acceptable, "1.5"},
    {"en_US", "1234,5", State::acceptable, "1234.5"},
    {"en_US", "1,234,5", State::intermediate, std::nullopt},  // on the way to 1,234,567
    {"en_US", "1,23,456", State::invalid, std::nullopt},
    {"en_US", "12,50.3", State::invalid, std::nullopt},
    {"en_US", "1,234.5,0", State::invalid, std::nullopt},
    {"en_US", "1.2.3", State::invalid, std::nullopt},
    {"en_US", ",", State::intermediate, std::nullopt},
    {"en_US", "12.", State::acceptable, "12"},
    {"en_US", ".5", State::acceptable, "0.5"},
    {"en_US", "12a", State::invalid, std::nullopt},
    {"en_US", " 5", State::invalid, std::nullopt},
    {"en_US", "-5", State::invalid, std::nullopt},
    {"en_US", "", State::acceptable, std::nullopt},
    {"en_US", "\u0661\u0662", State::acceptable, "12"},
    {"de_DE", "1.234", State::acceptable, "1234"},
    {"de_DE", "1.234,50", State::acceptable, "1234.5"},
    {"de_DE", "1.234,5", State::acceptable, "1234.5"},
    {"de_DE", "1.234.567", State::acceptable, "1234567"},
    {"de_DE", "1.234.567,89", State::acceptable, "1234567.89"},
    {"de_DE", "1.000", State::acceptable, "1000"},
    {"de_DE", "12,50", State::acceptable, "12.5"},
    {"de_DE", "12.50", State::acceptable, "12.5"},
    {"de_DE", "0,1", State::acceptable, "0.1"},
    {"de_DE", "1,2.3", State::invalid, std::nullopt},
    {"de_DE", "1,2,3", State::invalid, std::nullopt},
    {"de_DE", "12.34,5", State::invalid, std::nullopt},
    {"de_DE", ",", State::intermediate, std::nullopt},
    {"C", "1,234.50", State::acceptable, "1234.5"},
    {"C", "1,234", State::acceptable, "1234"},
    {"C", "12,50", State::acceptable, "12.5"},
    {"C", "12.50", State::acceptable, "12.5"},
    {"C", "1.234", State::acceptable, "1.234"},
    {"C", "1,23,4", State::invalid, std::nullopt},
};

TEST(TypedNumber, OneTextReadsAsOneNumberInEveryLocale) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.locale) + " \"" + c.text.toStdString() + '"');
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(TypedNumber::validate(c.text, locale), c.state);
    const std::optional<Decimal> read = TypedNumber::read(c.text, locale);
    EXPECT_EQ(read ? std::optional(read->toString()) : std::nullopt, c.number);
  }
}

// Whole-number and signed fields read by the same rule: a decimal comma is no whole number, and a
// group still short of three digits may yet become one ("12,50" → "12,500").
TEST(TypedNumber, WholeAndSignedNumbersFollowTheSameGrouping) {
  const TypedNumber::Rules whole{.allowSign = true, .allowFraction = false};
  const QLocale english(QStringLiteral("en_US"));
  const QLocale german(QStringLiteral("de_DE"));
  EXPECT_EQ(TypedNumber::read(QStringLiteral("1,234"), english, whole)->toString(), "1234");
  EXPECT_EQ(TypedNumber::read(QStringLiteral("-1.234"), german, whole)->toString(), "-1234");
  EXPECT_EQ(TypedNumber::validate(QStringLiteral("12,50"), english, whole), State::intermediate);
  EXPECT_FALSE(TypedNumber::read(QStringLiteral("12,50"), english, whole));
  EXPECT_EQ(TypedNumber::validate(QStringLiteral("12.5"), english, whole), State::invalid);
  EXPECT_EQ(TypedNumber::validate(QStringLiteral("-"), english, whole), State::intermediate);
  EXPECT_EQ(TypedNumber::read(QStringLiteral("-12,5"), english, {.allowSign = true})->toString(), "-12.5");
}

// A failing test names the state it saw.
TEST(TypedNumber, StatesPrintByName) {
  const struct {
    State state;
    const char* name;
  } cases[] = {{State::invalid, "invalid"}, {State::intermediate, "intermediate"}, {State::acceptable, "acceptable"}};
  for (const auto& c : cases) EXPECT_EQ(testing::PrintToString(c.state), c.name);
}

}  // namespace
