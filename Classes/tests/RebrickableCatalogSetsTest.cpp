#include "CatalogTestSupport.h"

#include <QDate>

#include <limits>

using namespace pellworth;
using namespace pellworth::test;

namespace {

class RebrickableCatalogSets : public CatalogTest {};

TEST_F(RebrickableCatalogSets, SetByNumberReadsTheRowOrNothing) {
  const auto set = catalog().setByNumber(QStringLiteral("6000-1"));
  ASSERT_TRUE(set);
  EXPECT_EQ(*set,
            (RebrickableCatalog::CatalogSetResult{QStringLiteral("6000-1"), QStringLiteral("Police Station"), 2015, 2,
                                                  100, QStringLiteral("http://127.0.0.1:9/img/sets/6000-1.jpg")}));
  EXPECT_EQ(catalog().setByNumber(QStringLiteral("6001-1"))->imgURL, std::nullopt);
  EXPECT_FALSE(catalog().setByNumber(QStringLiteral("6000")));
}

// The file holds 64-bit integers; the fields hold int. Values past int's range read as its
// end, so they still sort and compare as what they are (never wrapped to 2001 or below zero);
// a negative year or piece count reads as the 0 of a missing value.
TEST(RebrickableCatalogIntegerWidth, ValuesPastTheFieldRangeReadAsItsEndAndNegativesAsNone) {
  CatalogFixture fixture;
  fixture.execute(QStringLiteral("UPDATE sets SET year = 4294969297, num_parts = 3000000000 WHERE set_num = '6000-1'"));
  fixture.execute(QStringLiteral("UPDATE sets SET year = -2015, num_parts = -4294967196 WHERE set_num = '6001-1'"));
  fixture.execute(QStringLiteral("UPDATE sets SET num_parts = -1 WHERE set_num = '6002-1'"));
  fixture.execute(QStringLiteral("UPDATE minifigs SET num_parts = -4"));
  const auto catalog = fixture.open();
  const auto big = catalog->setByNumber(QStringLiteral("6000-1"));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->year, std::numeric_limits<int>::max());
  EXPECT_EQ(big->numParts, std::numeric_limits<int>::max());
  const auto negative = catalog->setByNumber(QStringLiteral("6001-1"));
  EXPECT_EQ(negative->year, 0);
  EXPECT_EQ(negative->numParts, 0);
  EXPECT_EQ(catalog->setByNumber(QStringLiteral("6002-1"))->numParts, 0);
  const QList<RebrickableCatalog::CatalogMinifigResult> figures = catalog->searchMinifigs(QString(), 1000);
  ASSERT_FALSE(figures.isEmpty());
  for (const auto& figure : figures) EXPECT_EQ(figure.numParts, 0) << figure.figNum.toStdString();
}

struct SearchCase {
  const char* query;
  int limit;
  QStringList fullText;
  QStringList like;
};

TEST(RebrickableCatalogSetSearch, WithAndWithoutFullText) {
  CatalogFixture withFTS;
  CatalogFixture withoutFTS({.fullText = false, .queryTables = false});
  const auto fts = withFTS.open();
  const auto like = withoutFTS.open();
  const QStringList newestFirst{"6005-1",  "6001-1", "6000-1", "6007-1", "6006-1", "6003-1",
                                "10179-1", "6004-1", "6008-1", "2015-1", "6002-1", "0000-1"};
  const SearchCase cases[] = {
      {"", 1000, newestFirst, newestFirst},
      {"  \n", 3, newestFirst.mid(0, 3), newestFirst.mid(0, 3)},
      // A year alone: that year's sets by name; without full text the LIKE path
      // also finds the number 2015-1.
      {"2015", 1000, {"6001-1", "6000-1"}, {"6001-1", "6000-1", "2015-1"}},
      {"castle 2010", 1000, {"6003-1"}, {"6003-1"}},
      // Both read years from 1949.
      {"1990", 1000, {"6002-1"}, {"6002-1"}},
      {"1948", 1000, {}, {}},
      {"10179-1", 1000, {"10179-1"}, {"10179-1"}},
      // Typed punctuation and query words are searched as text, not as syntax.
      {"king's", 1000, {"6002-1"}, {"6002-1"}},
      // An apostrophe typed, left out or trailing changes nothing.
      {"kings castle", 1000, {"6002-1"}, {"6002-1"}},
      {"king\u2019s", 1000, {"6002-1"}, {"6002-1"}},
      {"castle'", 1000, {"6003-1", "6002-1"}, {"6003-1", "6002-1"}},
      {"Mr. Gold", 1000, {"6006-1"}, {"6006-1"}},
      {"A+B", 1000, {"6007-1"}, {"6007-1"}},
      {"castle AND", 1000, {}, {}},
      {"***", 1000, {}, {}},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(ids(fts->searchSets(QString::fromUtf8(c.query), c.limit)), c.fullText) << c.query;
    EXPECT_EQ(ids(like->searchSets(QString::fromUtf8(c.query), c.limit)), c.like) << c.query;
  }
}

// Traps of the set search: numbers that start with the number typed, a set number that is also a
// year, names that hold the words in another order or further in.
const QString kSearchTrapRows = QStringLiteral(R"sql(
INSERT INTO sets VALUES
  ('4210-1', 'Airport Tower', 1970, 1, 10, NULL), ('42100-1', 'Excavator', 2019, 1, 10, NULL),
  ('421-2', 'Spare Tyres', 1980, 1, 10, NULL), ('421-1', 'Trailer', 1975, 1, 10, NULL),
  ('1999-1', 'Number Nineteen', 1980, 1, 10, NULL),
  ('75192-1', 'Millennium Falcon', 2017, 1, 7541, NULL),
  ('7965-1', 'Millennium Falcon Kit', 2011, 1, 1254, NULL),
  ('10001-1', 'Mini Millennium Falcon', 2002, 1, 80, NULL),
  ('10002-1', 'Falcon over the Millennium Bridge', 2003, 1, 80, NULL);
)sql");

TEST(RebrickableCatalogSetSearch, TheNumberOrNameMeantComesFirst) {
  CatalogFixture withFTS({.extraRows = kSearchTrapRows});
  CatalogFixture withoutFTS({.fullText = false, .queryTables = false, .extraRows = kSearchTrapRows});
  struct Case {
    const char* query;
    QStringList expected;
    bool likeToo;  // the LIKE path also finds a number that holds a year typed
  };
  const Case cases[] = {
      // The exact number, then numbers that start with it, shorter first.
      {"421", {"421-1", "421-2", "4210-1", "42100-1"}, true},
      {" 421-2 ", {"421-2"}, true},
      {"4210", {"4210-1", "42100-1"}, true},
      // Names that start with the words, shorter first; then names holding them anywhere.
      {"millennium falcon", {"75192-1", "7965-1", "10001-1", "10002-1"}, true},
      {"falcon millennium", {"75192-1", "7965-1", "10001-1", "10002-1"}, true},
      // A year names the sets of that year, never the set numbered like it.
      {"1999", {"2015-1"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ids(withFTS.open()->searchSets(QString::fromUtf8(c.query), 100)), c.expected) << c.query;
    if (c.likeToo) {
      EXPECT_EQ(ids(withoutFTS.open()->searchSets(QString::fromUtf8(c.query), 100)), c.expected) << c.query;
    }
  }
}

TEST_F(RebrickableCatalogSets, FullTextResultsComeByRankAndCaseInsensitively) {
  EXPECT_EQ(ids(catalog().searchSets(QStringLiteral("CASTLE"), 10)).size(), 2);
  EXPECT_EQ(ids(catalog().searchSets(QStringLiteral("pol"), 10)), QStringList{QStringLiteral("6000-1")});
}

TEST_F(RebrickableCatalogSets, YearRangeCountAndNumbers) {
  EXPECT_EQ(catalog().yearRange(), (RebrickableCatalog::YearRange{1990, 2020}));
  EXPECT_EQ(catalog().setCount(), 12);
  EXPECT_EQ(catalog().allSetNumbers().size(), 12);
  EXPECT_TRUE(catalog().allSetNumbers().contains(QStringLiteral("0000-1")));
}

TEST(RebrickableCatalogYearRange, YearsOutsideTheCalendarOfSetsAreIgnored) {
  CatalogFixture fixture;
  fixture.execute(QStringLiteral("UPDATE sets SET year = 2147483647 WHERE set_num = '6000-1'"));
  fixture.execute(QStringLiteral("UPDATE sets SET year = 2101 WHERE set_num = '6001-1'"));
  fixture.execute(QStringLiteral("UPDATE sets SET year = 1899 WHERE set_num = '6004-1'"));
  fixture.execute(QStringLiteral("UPDATE sets SET year = -5 WHERE set_num = '6003-1'"));
  EXPECT_EQ(fixture.open()->yearRange(), (RebrickableCatalog::YearRange{1990, 2020}));
  fixture.execute(QStringLiteral("UPDATE sets SET year = 1900 WHERE set_num = '6000-1'"));
  fixture.execute(QStringLiteral("UPDATE sets SET year = 2100 WHERE set_num = '6001-1'"));
  EXPECT_EQ(fixture.open()->yearRange(), (RebrickableCatalog::YearRange{1900, 2100}));
}

TEST(RebrickableCatalogYearRange, EmptyCatalogGivesZeroToZero) {
  CatalogFixture fixture;
  fixture.execute(QStringLiteral("DELETE FROM sets"));
  const auto catalog = fixture.open();
  EXPECT_EQ(catalog->yearRange(), (RebrickableCatalog::YearRange{0, 0}));
  EXPECT_EQ(catalog->setCount(), 0);
}

TEST_F(RebrickableCatalogSets, SetsByNumbersOrdersWithinChunksOf900) {
  EXPECT_TRUE(catalog().setsByNumbers({}).isEmpty());
  EXPECT_EQ(ids(catalog().setsByNumbers({"6002-1", "nope", "6005-1"})), (QStringList{"6005-1", "6002-1"}));

  QStringList numbers{QStringLiteral("6002-1")};
  for (int i = 0; i < 899; ++i) numbers << QStringLiteral("missing-%1").arg(i);
  numbers << QStringLiteral("6005-1");  // the 901st number: a chunk of its own
  EXPECT_EQ(ids(catalog().setsByNumbers(numbers)), (QStringList{"6002-1", "6005-1"}));
}

}  // namespace
