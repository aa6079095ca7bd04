#include "Localization.h"
#include "ScopedDefaultLocale.h"

#include <gtest/gtest.h>

using pellworth::formatPlaceholders;
using pellworth::localized;
using pellworth::localizedFormat;

TEST(Localization, LooksUpKeysFromEveryTableAndShowsMissingKeys) {
  EXPECT_EQ(localized("test.greeting"), "Hello");
  EXPECT_EQ(localized("test.nothing.here"), "test.nothing.here");
}

TEST(Localization, FillsPlaceholdersInOrder) {
  EXPECT_EQ(localizedFormat("test.count %lld", {3, "Attic"}), "3 sets in Attic");
  EXPECT_EQ(localizedFormat("test.percent %@", {"Sorting"}), "Sorting is 100% done");
  // a missing key is shown with its own placeholders filled
  EXPECT_EQ(localizedFormat("missing %@ and %lld", {"x", 7}), "missing x and 7");

  const struct {
    const char* text;
    QVariantList args;
    const char* result;
  } cases[] = {
      {"%@-%@", {"a", "b"}, "a-b"},
      {"%d/%ld/%lld", {1, 2, 3}, "1/2/3"},
      {"%@ %@", {"only"}, "only %@"},  // too few arguments: the rest stay as written
      {"50%", {}, "50%"},
      {"%x %@", {"y"}, "%x y"},
      {"", {"unused"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatPlaceholders(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.result)) << c.text;
  }
}

TEST(Localization, TextsWithACountTakeTheFormItsNumberNeeds) {
  const struct {
    const char* key;
    QVariantList args;
    const char* result;
  } cases[] = {
      {"test.colours %lld", {1}, "Available in 1 colour"},
      {"test.colours %lld", {0}, "Available in 0 colours"},
      {"test.colours %lld", {2}, "Available in 2 colours"},
      {"test.colours %lld", {qlonglong(11)}, "Available in 11 colours"},
      {"test.colours %lld", {"1"}, "Available in 1 colour"},  // a number already formatted as text
      {"test.colours %lld", {"1,001"}, "Available in 1,001 colours"},
      {"test.progress %lld %lld", {2, 1}, "2 of 1 part"},  // the second number picks the form
      {"test.progress %lld %lld", {1, 5}, "1 of 5 parts"},
      {"test.colours %lld", {}, "Available in %lld colours"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(localizedFormat(QString::fromUtf8(c.key), c.args), QString::fromUtf8(c.result)) << c.key;
  }
  EXPECT_EQ(localized("test.colours %lld"), "Available in %lld colours");
}

// Identify a Set said "1093 found" under de_DE while the set list said "1.134": an integer fills
// its placeholder in the default locale's grouping, and a number given as text stays as it is.
TEST(Localization, IntegersTakeTheLocalesGrouping) {
  const struct {
    QLocale locale;
    QVariantList args;
    const char* result;
  } cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), {1093, qint64(2213)}, "1.093/2.213"},
      {QLocale(QLocale::English, QLocale::UnitedStates), {1093, qint64(2213)}, "1,093/2,213"},
      {QLocale(QLocale::English, QLocale::UnitedStates), {uint(7), QStringLiteral("1093")}, "7/1093"},
      {QLocale::c(), {1093, qint64(-2213)}, "1093/-2213"},
  };
  for (const auto& c : cases) {
    const pellworth::test::ScopedDefaultLocale locale(c.locale);
    EXPECT_EQ(formatPlaceholders(QStringLiteral("%d/%lld"), c.args), QString::fromUtf8(c.result)) << c.result;
  }
}
