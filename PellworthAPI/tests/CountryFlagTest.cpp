#include "PublicIP/CountryFlag.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

QString flagOf(const char* letters) {
  QString flag;
  for (const char* c = letters; *c; ++c) {
    const char32_t symbol = U'\U0001F1E6' + (*c - 'A');
    flag += QString::fromUcs4(&symbol, 1);
  }
  return flag;
}

TEST(CountryFlagTest, FlagsAndLabels) {
  const struct {
    std::optional<QString> code;
    std::optional<QString> flag;
    QString label;
  } cases[] = {
      {"de", flagOf("DE"), flagOf("DE") + " DE"},
      {"DE", flagOf("DE"), flagOf("DE") + " DE"},
      {"uk", flagOf("GB"), flagOf("GB") + " UK"},
      {"EL", flagOf("GR"), flagOf("GR") + " EL"},
      {"GB", flagOf("GB"), flagOf("GB") + " GB"},
      {"GR", flagOf("GR"), flagOf("GR") + " GR"},
      {"ZZ", flagOf("ZZ"), flagOf("ZZ") + " ZZ"},
      {"D", std::nullopt, "D"},
      {"deu", std::nullopt, "DEU"},
      {"1a", std::nullopt, "1A"},
      {"", std::nullopt, ""},
      {QStringLiteral("é1"), std::nullopt, QStringLiteral("É1")},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const std::string name = c.code ? c.code->toStdString() : "<none>";
    EXPECT_EQ(CountryFlag::flag(c.code), c.flag) << name;
    EXPECT_EQ(CountryFlag::label(c.code), c.label) << name;
  }
}

TEST(CountryFlagTest, TwoUserPerceivedCharactersAreRequired) {
  // "e" plus a combining accent is one character: with "s" that makes two, but not ASCII letters.
  EXPECT_EQ(CountryFlag::flag(QStringLiteral("e\u0301s")), std::nullopt);
  // A flag emoji itself is one character, and not a letter.
  EXPECT_EQ(CountryFlag::flag(flagOf("DE") + "A"), std::nullopt);
}

}  // namespace
}  // namespace pellworth
