/*
 * Pins down the text rules for set numbers and search words with tables of inputs and expected
 * results. The set number table runs each input through three functions of the normalizer, so one
 * row shows how they differ. The search tests compare whole lists, so order counts as well as
 * content.
 */
#include "SearchTokenizer.h"
#include "SetNumberNormalizer.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using pellworth::SearchTokenizer;
using pellworth::SetNumberNormalizer;

namespace {

// A number without a dash gains "-1", so empty input normalises to "-1" alone. The base ends at
// the first dash, while the display form loses a single final "-1": "71043-1-1" gives "71043" and
// "71043-1", and "10030-11" keeps its ending.
TEST(SetNumberNormalizer, NormalisesTrimsAndShortens) {
  const struct {
    const char* input;
    const char* normalized;
    const char* base;
    const char* display;
  } cases[] = {
      {"  42 ", "42-1", "42", "42"},
      {"42-1", "42-1", "42", "42"},
      {" 10030-2\n", "10030-2", "10030", "10030-2"},
      {"10030-11", "10030-11", "10030", "10030-11"},
      {"abc-def", "abc-def", "abc", "abc-def"},
      {"1-2-3", "1-2-3", "1", "1-2-3"},
      {"421", "421-1", "421", "421"},
      {"-1", "-1", "", ""},
      {"", "-1", "", ""},
      {"\t \n", "-1", "", ""},
      {"71043-1-1", "71043-1-1", "71043", "71043-1"},
  };
  for (const auto& c : cases) {
    const QString input = QString::fromUtf8(c.input);
    EXPECT_EQ(SetNumberNormalizer::normalize(input), QString::fromUtf8(c.normalized)) << c.input;
    EXPECT_EQ(SetNumberNormalizer::baseNumber(input), QString::fromUtf8(c.base)) << c.input;
    EXPECT_EQ(SetNumberNormalizer::displayNumber(input), QString::fromUtf8(c.display)) << c.input;
  }
}

using Token = SearchTokenizer::Token;

// Spellings come in a fixed order: no apostrophe, the straight one, the curly one. Ending in s is
// not enough to get all three, as "class", "as" and "2x4s" show, and a lone apostrophe yields an
// empty list.
TEST(SearchTokenizer, ApostrophesTypedOrLeftOutGiveTheSameSpellings) {
  const struct {
    const char* word;
    QStringList spellings;
  } cases[] = {
      {"kings", {"kings", "king's", "king\u2019s"}},
      {"king's", {"kings", "king's", "king\u2019s"}},
      {"king\u2019s", {"kings", "king's", "king\u2019s"}},
      {"kings'", {"kings", "king's", "king\u2019s"}},
      {"castle'", {"castle"}},
      {"'", {}},
      {"class", {"class"}},
      {"as", {"as"}},
      {"2x4s", {"2x4s"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SearchTokenizer::apostropheSpellings(QString::fromUtf8(c.word)), c.spellings) << c.word;
}

// Empty braces after a word mean it is no year. Full-width digits and signed numbers stay plain
// words, letter case is kept, and no-break and em spaces separate words too.
TEST(SearchTokenizer, SplitsAtWhiteSpaceRunsAndRecognisesYears) {
  const struct {
    QString query;
    QList<Token> tokens;
  } cases[] = {
      {"  castle \t  knight\n 2019  ", {{"castle", {}}, {"knight", {}}, {"2019", 2019}}},
      {"2x4", {{"2x4", {}}}},
      // A year is any from the catalog's first sets, 1949, to 2100, as every set search reads it.
      {"1998 1984 1949", {{"1998", 1998}, {"1984", 1984}, {"1949", 1949}}},
      {"1948 2101 0984", {{"1948", {}}, {"2101", {}}, {"0984", {}}}},
      {"20x9 201 20190 2000 2100", {{"20x9", {}}, {"201", {}}, {"20190", {}}, {"2000", 2000}, {"2100", 2100}}},
      {"", {}},
      {" \u00a0\u2003 ", {}},
      {"Star\u2003Wars", {{"Star", {}}, {"Wars", {}}}},
      {"+201 -201 ２０１９", {{"+201", {}}, {"-201", {}}, {"２０１９", {}}}},
      {"Ünïcode CASE", {{"Ünïcode", {}}, {"CASE", {}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchTokenizer::tokenize(c.query), c.tokens) << c.query.toStdString();
  }
}

}  // namespace
