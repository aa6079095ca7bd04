/*
 * Checks the text search for parts in three steps: splitting typed text into words and sizes,
 * expanding a word into the spellings and forms to look for, and testing whether a row of texts
 * holds every word. The splitting tests compare a compact string form, and the matching tests feed
 * the split words straight into the search.
 */
#include "PartSearchText.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

// Brackets mark a size and bars separate words, so one string shows both where the text was split
// and which words were read as sizes.
QString described(const QList<PartSearchText::Word>& words) {
  QStringList texts;
  for (const auto& word : words) texts.append(word.isSize ? u'[' + word.text + u']' : word.text);
  return texts.join(u'|');
}

// Sizes come out in one spelling, with a spaced lower-case x, while plain words keep their case. A
// number joins a size only through a cross, so "slope 45 2 x 2" keeps 45 as a word, and "2x"
// without a second number falls apart into 2 and x.
TEST(PartSearchText, ReadsSizesInEverySpelling) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"Brick 2x4", "Brick|[2 x 4]"},
      {"  brick   2 x 4 ", "brick|[2 x 4]"},
      {"2×4 brick", "[2 x 4]|brick"},
      {"plate 1 X 2", "plate|[1 x 2]"},
      {"brick 2 x 4 x 3", "brick|[2 x 4 x 3]"},
      {"2x4x1", "[2 x 4 x 1]"},
      {"slope 45 2 x 2", "slope|45|[2 x 2]"},
      {"Tile 1 x 2/3", "Tile|[1 x 2/3]"},
      {"brick 2 4", "brick|2|4"},
      {"x-wing", "x-wing"},
      {"2 x", "2|x"},
      {"3069b", "3069b"},
      {"2x", "2|x"},
      // Apostrophes that open or close a word are no part of it.
      {"brick 2x4'", "brick|[2 x 4]"},
      {"'kings' castle", "kings|castle"},
      {"king's ' castle", "king's|castle"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(described(PartSearchText::words(QString::fromUtf8(c.text))), QString::fromUtf8(c.words)) << c.text;
}

// Words may be found in different texts of the row: "red brick" takes Red from one and Brick from
// another. Empty text has no words to miss, so it matches.
TEST(PartSearchText, MatchesEachWordInAnyText) {
  const QStringList row{"Brick 2 x 4", "3001", "Red", "Bricks"};
  const struct {
    const char* text;
    bool found;
  } cases[] = {
      {"2x4 brick", true}, {"brick 2 4", true},   {"  3001 ", true},   {"red brick", true},
      {"2 x 2", false},    {"brick blue", false}, {"BRICK 2×4", true}, {"", true},
      {"4x2 bricks", true}, {"4 x 2", true},      {"2 x 1", false},    {"4 x 1", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PartSearchText::allWordsIn(PartSearchText::words(QString::fromUtf8(c.text)), row), c.found) << c.text;
  // A name that writes the size joined is found by the spaced spelling, and the other way round.
  EXPECT_TRUE(PartSearchText::allWordsIn(PartSearchText::words(u"2 x 2 brick"), {"Duplo Brick, 2x2 with Hose"}));
  // Two measures are tried in both orders, each in three spellings, which makes six.
  EXPECT_EQ(PartSearchText::sizeSpellings({"2 x 4", true}),
            (QStringList{"2 x 4", "2x4", "2\u00D74", "4 x 2", "4x2", "4\u00D72"}));
  // Each measure is whole: "1 x 2" is not in "1 x 12" nor "11 x 2", but is in "1 x 2 x 2/3".
  const auto holds = [](const char* typed, const char* name) {
    return PartSearchText::allWordsIn(PartSearchText::words(QString::fromUtf8(typed)), {QString::fromUtf8(name)});
  };
  EXPECT_FALSE(holds("2x1", "Plate 1 x 12"));
  EXPECT_FALSE(holds("2x1", "Plate 11 x 2"));
  EXPECT_FALSE(holds("2x1", "Plate 2 x 12"));
  EXPECT_TRUE(holds("2x1", "Plate 1 x 2 x 2/3"));
  // The second measure here is 2/3, so finding "2 x 2" at its start is not a match.
  EXPECT_FALSE(holds("2x2", "Tile 2 x 2/3"));
  EXPECT_TRUE(holds("kings", "King's Castle"));
  EXPECT_TRUE(holds("king's", "Kings Castle"));
  EXPECT_TRUE(holds("plates", "Plate 1 x 4"));
}

// Forms are lower-case, and the typed apostrophe is dropped before variants are built. A final
// "es" gives two singulars, so "boxes" yields "boxe" and "box". The words "glass" and "2x4s" stay
// as they are, as neither is treated as a plural.
TEST(PartSearchText, NameFormsTakeTheSingularAndIgnoreApostrophes) {
  const struct {
    const char* word;
    QStringList forms;
  } cases[] = {
      {"plates", {"plates", "plate's", "plate\u2019s", "plate"}},
      {"Boxes", {"boxes", "boxe's", "boxe\u2019s", "boxe", "box"}},
      {"king's", {"kings", "king's", "king\u2019s", "king"}},
      {"glass", {"glass"}},
      {"2x4s", {"2x4s"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PartSearchText::nameForms({QString::fromUtf8(c.word), false}), c.forms) << c.word;
}

}  // namespace
