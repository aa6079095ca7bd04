/*
 * Checks how a part name is read into a list of dimensions and how such a list is compared with
 * the numbers a user asks for. The parsing cases run as separate parameterised tests, so one
 * failing name does not hide the others, while the comparison cases share one loop.
 */
#include "Identify/PartDimensionParser.h"
#include "ParameterNames.h"

#include <gtest/gtest.h>

using pellworth::PartDimensionParser;
using pellworth::PartDimensions;

namespace {

struct ParseCase {
  const char* name;
  // Empty when the name holds no dimensions at all.
  std::optional<QList<qint64>> axes;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Failures then show the part name instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class PartDimensionParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PartDimensionParse, ReadsTheLongestRun) {
  const ParseCase& c = GetParam();
  const std::optional<PartDimensions> parsed = PartDimensionParser::parse(QString::fromUtf8(c.name));
  if (!c.axes) {
    EXPECT_FALSE(parsed) << c.name;
  } else {
    // Stops here on an empty result, because the next line dereferences it.
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(parsed->axes, *c.axes) << c.name;
  }
}

// A run needs at least two numbers joined by a cross, so "Technic Beam 15" gives nothing. Among
// runs of equal length the first wins: "Tile 2 x 2 with 4 Studs 1 x 4" gives 2, 2. A number that
// begins a fraction is left out, so "1 x 2 x 2/3" gives 1, 2.
INSTANTIATE_TEST_SUITE_P(
    Names, PartDimensionParse,
    ::testing::Values(ParseCase{"Brick 2 x 4", QList<qint64>{2, 4}}, ParseCase{"Brick 2x4", QList<qint64>{2, 4}},
                      ParseCase{"Plate 1 \u00D7 6", QList<qint64>{1, 6}},
                      ParseCase{"Brick 1 x 2 x 5", QList<qint64>{1, 2, 5}},
                      ParseCase{"Brick 2 X 2 x 3", QList<qint64>{2, 2, 3}},
                      ParseCase{"Plate 1 x 2 x 2/3", QList<qint64>{1, 2}}, ParseCase{"Technic Beam 15", std::nullopt},
                      ParseCase{"Brick 2 4", std::nullopt},
                      ParseCase{"Tile 2 x 2 with 4 Studs 1 x 4", QList<qint64>{2, 2}},
                      ParseCase{"Panel 1 x 2 x 3 with Side Supports 2 x 2", QList<qint64>{1, 2, 3}},
                      ParseCase{"Minifig Torso", std::nullopt},
                      // A tab is skipped like a space; a line break ends the run.
                      ParseCase{"Brick 1\tx\t3", QList<qint64>{1, 3}}, ParseCase{"Brick 1 x\n3", std::nullopt},
                      // A number too long for 64 bits is no number, and ends the run it
                      // would have joined.
                      ParseCase{"Brick 2 x 99999999999999999999 x 4", std::nullopt},
                      ParseCase{"Brick 99999999999999999999 x 2 x 4", QList<qint64>{2, 4}},
                      ParseCase{"Plate 9223372036854775807 x 1", QList<qint64>{9223372036854775807LL, 1}},
                      // A slash not followed by a digit ends the run like any other character,
                      // keeping its last number.
                      ParseCase{"Bar 1 x 2/ 3 x 4", QList<qint64>{1, 2}}),
    pellworth::test::numberedCases([](const ParseCase& c) { return c.name; }));

struct MatchCase {
  QList<qint64> input;
  QList<qint64> axes;
  bool exact;
  bool matches;
};

// Order is ignored but repeats count: 2, 2 does not match 2, 4 because the axes hold a single 2.
// Without exact, the input may be a part of the axes, as 2 is of 2, 4; with exact, the counts must
// agree too. An empty input matches even then.
TEST(PartDimensionsMatch, ComparesAsSortedMultisets) {
  const MatchCase cases[] = {
      {{2, 4}, {4, 2}, true, true}, {{2, 4}, {4, 2}, false, true},  {{2}, {2, 4}, false, true},
      {{2}, {2, 4}, true, false},   {{2, 2}, {2, 4}, false, false}, {{4, 4}, {1, 4, 4}, false, true},
      {{}, {1, 2}, true, true},     {{5}, {1, 2}, false, false},    {{1, 2, 3}, {1, 2}, false, false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(PartDimensions{c.axes}.matches(c.input, c.exact), c.matches)
        << "input " << c.input.size() << " axes " << c.axes.size() << " exact " << c.exact;
  }
}

}  // namespace
