#include "PartSearchText.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

QString described(const QList<PartSearchText::Word>& words) {
  QStringList texts;
  for (const auto& word : words) texts.append(word.isSize ? u'[' + word.text + u']' : word.text);
  return texts.join(u'|');
}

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
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(described(PartSearchText::words(QString::fromUtf8(c.text))), QString::fromUtf8(c.words)) << c.text;
}

TEST(PartSearchText, MatchesEachWordInAnyText) {
  const QStringList row{"Brick 2 x 4", "3001", "Red", "Bricks"};
  const struct {
    const char* text;
    bool found;
  } cases[] = {
      {"2x4 brick", true}, {"brick 2 4", true},   {"  3001 ", true},   {"red brick", true},
      {"2 x 2", false},    {"brick blue", false}, {"BRICK 2×4", true}, {"", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PartSearchText::allWordsIn(PartSearchText::words(QString::fromUtf8(c.text)), row), c.found) << c.text;
  // A name that writes the size joined is found by the spaced spelling, and the other way round.
  EXPECT_TRUE(PartSearchText::allWordsIn(PartSearchText::words(u"2 x 2 brick"), {"Duplo Brick, 2x2 with Hose"}));
  EXPECT_EQ(PartSearchText::sizeSpellings({"2 x 4", true}), (QStringList{"2 x 4", "2x4", "2\u00D74"}));
}

}  // namespace
