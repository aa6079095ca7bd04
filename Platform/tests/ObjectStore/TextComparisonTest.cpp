/*
 * Checks the ordering of decimal numbers held as text and the folding of text for comparisons that
 * ignore case or diacritics.
 */
#include "ObjectStore/DecimalCollation.h"
#include "ObjectStore/Predicate.h"
#include "ObjectStore/TextFolding.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

// Reduces the result to -1, 0 or 1, since only its sign matters.
int compare(const char* a, const char* b) {
  const int c = compareDecimalTexts(QUtf8StringView(a), QUtf8StringView(b));
  return (c > 0) - (c < 0);
}

TEST(DecimalCollation, OrdersNumeralsByExactValue) {
  // Values beyond a double's precision must still differ, as the 20-digit pair shows. Text that is
  // no numeral, the empty one included, comes after numbers and is ordered as text.
  const QList<std::tuple<const char*, const char*, int>> cases = {
      {"99.99", "100", -1},   {"100", "100.00", 0},
      {"1000", "999.999", 1}, {"-3", "2", -1},
      {"-10", "-9.5", -1},    {"-0", "0.000", 0},
      {"0.005", "0.05", -1},  {"0.10", "0.1", 0},
      {"007", "7", 0},        {"12345678901234567890.000000000000000001", "12345678901234567890", 1},
      {".5", "0.5", 0},       {"1.", "1", 0},
      {"+2", "2", 0},         {"abc", "1", 1},
      {"1", "", -1},          {"abc", "abd", -1},
  };
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(compare(a, b), expected) << a << " vs " << b;
    // Swapping the sides must reverse the sign, as a sort order requires.
    EXPECT_EQ(compare(b, a), -expected) << b << " vs " << a;
  }
}

TEST(TextFolding, FoldsCaseAndDiacriticsAsAsked) {
  const int cd = Predicate::CaseInsensitive | Predicate::DiacriticInsensitive;
  EXPECT_EQ(foldedText("Café", cd), foldedText("CAFE", cd));
  // An e followed by a combining accent must equal the single character é.
  EXPECT_EQ(foldedText(QString::fromUtf8("Cafe\u0301"), Predicate::CaseInsensitive),
            foldedText("CAFÉ", Predicate::CaseInsensitive));
  EXPECT_NE(foldedText("Café", Predicate::CaseInsensitive), foldedText("cafe", Predicate::CaseInsensitive));
  // The ö loses its dots, while Æ stands on both sides and need not become AE.
  EXPECT_EQ(foldedText("Ærö", Predicate::DiacriticInsensitive), foldedText("Æro", Predicate::DiacriticInsensitive));
  EXPECT_NE(foldedText("Café", Predicate::DiacriticInsensitive), foldedText("cafe", Predicate::DiacriticInsensitive));
  EXPECT_EQ(foldedText("Straße", Predicate::NoOptions), "Straße");
}

}  // namespace
