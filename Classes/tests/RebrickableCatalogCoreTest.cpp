/*
 * Checks how a catalog opens and how typed text becomes query text. The opening tests first
 * prepare a file on disk, junk or a fixture database changed by SQL, and then judge the opened
 * catalog by its version and flags. The text tests call static functions and need no database.
 * Those functions return match text or clauses together with years or values, and the two halves
 * have to stay in step.
 */
#include "CatalogTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace pellworth;
using namespace pellworth::test;

namespace {

TEST(RebrickableCatalogOpen, AFileThatIsNoDatabaseFailsToOpen) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rebrickable.sqlite"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  // The braces matter: with round ones the statement would declare a variable named path instead
  // of opening the file.
  EXPECT_THROW(RebrickableCatalog{path}, RebrickableCatalog::OpenError);
  EXPECT_EQ(RebrickableCatalog::OpenError::domain(), QStringLiteral("RebrickableCatalog"));
  EXPECT_EQ(RebrickableCatalog::OpenError::code(), 1);
}

TEST(RebrickableCatalogOpen, OpenDefaultTakesTheFirstCandidateThatOpens) {
  QTemporaryDir dir;
  const QString broken = dir.filePath(QStringLiteral("broken.sqlite"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a database, not at all, really not");
  file.close();
  CatalogFixture fixture;
  const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));

  const auto catalog = RebrickableCatalog::openDefault({missing, broken, fixture.path()});
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->schemaVersion(), 4);
  // Unlike the constructor, openDefault does not throw when no candidate opens; it returns an
  // empty pointer that the caller has to test.
  EXPECT_FALSE(RebrickableCatalog::openDefault({missing, broken}));
}

TEST(RebrickableCatalogOpen, ReadsFlagsAndVersion) {
  CatalogFixture plain({.fullText = false, .queryTables = false});
  plain.execute(QStringLiteral("PRAGMA user_version = 0"));
  const auto catalog = plain.open();
  EXPECT_EQ(catalog->schemaVersion(), 0);
  EXPECT_FALSE(catalog->hasFTS());
  EXPECT_FALSE(catalog->hasPartsFTS());
  EXPECT_FALSE(catalog->hasMinifigsFTS());
  EXPECT_FALSE(catalog->hasQueryTables());

  // The temporary fixture is destroyed at the end of this statement, so the checks below run on a
  // catalog that has outlived it.
  const auto full = CatalogFixture().open();
  EXPECT_TRUE(full->hasFTS() && full->hasPartsFTS() && full->hasMinifigsFTS());
  EXPECT_TRUE(full->hasQueryTables());
}

// The tables themselves stay in place; the changed version number alone is enough to switch them
// off.
TEST(RebrickableCatalogOpen, DerivedTablesOfAnotherLayoutAreIgnored) {
  CatalogFixture fixture;
  fixture.execute(QStringLiteral("UPDATE catalog_query_tables SET version = 99"));
  EXPECT_FALSE(fixture.open()->hasQueryTables());
}

class RebrickableCatalogCore : public CatalogTest {};

// A missing row and a statement that cannot run both give 0, so a caller cannot tell either from a
// real zero.
TEST_F(RebrickableCatalogCore, QueryIntGivesTheFirstColumnOrZero) {
  EXPECT_EQ(catalog().queryInt(QStringLiteral("SELECT COUNT(*) FROM sets WHERE year = ?"), {2015}), 2);
  EXPECT_EQ(catalog().queryInt(QStringLiteral("SELECT id FROM themes WHERE id = ?"), {12345}), 0);
  EXPECT_EQ(catalog().queryInt(QStringLiteral("SELECT nonsense FROM nowhere")), 0);
}

TEST_F(RebrickableCatalogCore, BindingSkipsBooleansButKeepsTheirPosition) {
  const QString sql = QStringLiteral("SELECT (?1 IS NULL) * 100 + ?2 + (?3 = 'x') * 10");
  // The boolean leaves ?1 NULL, which adds 100; 3 still lands on ?2 and "x" on ?3, so 100 + 3 + 10
  // = 113.
  EXPECT_EQ(catalog().queryInt(sql, {true, 3, QStringLiteral("x")}), 113);
  // A fraction is bound whole: cut to 2 it would give 200.
  EXPECT_EQ(catalog().queryInt(QStringLiteral("SELECT ?1 * 100"), {2.5}), 250);
}

TEST(RebrickableCatalogText, GeneralMatchTextQuotesPrefixTerms) {
  EXPECT_EQ(RebrickableCatalog::ftsMatchText(QStringLiteral("red brick-2x4"), false),
            QStringLiteral("\"red\"* AND \"brick\"* AND \"2x4\"*"));
  EXPECT_EQ(RebrickableCatalog::ftsMatchText(QStringLiteral("3001"), true), QStringLiteral("{part_num}: \"3001\"*"));
  // Text made only of punctuation leaves no term, and the result is no match text rather than an
  // empty one.
  EXPECT_EQ(RebrickableCatalog::ftsMatchText(QStringLiteral(" \"(*)\" - {}:^~ "), false), std::nullopt);
}

TEST(RebrickableCatalogText, SetMatchTextQuotesWordsAndTakesYearsOut) {
  struct Case {
    const char* query;
    std::optional<QString> match;
    QList<int> years;
  };
  // A number in the range of years leaves the match text and goes to the years: 1984 does, while
  // 1948 stays a set number. Where only years were typed there is no match text, so the search has
  // to run on the years alone.
  const Case cases[] = {
      // A word ending in "s" is also looked for as a possessive: "kings" finds "King's".
      {"star wars 2015",
       QStringLiteral("{set_num name}: \"star\"* AND {set_num name}: (\"wars\"* OR \"war's\")"),
       {2015}},
      {"1984", std::nullopt, {1984}},
      {"10179", QStringLiteral("{set_num}: \"10179\"*"), {}},
      {"1948", QStringLiteral("{set_num}: \"1948\"*"), {}},
      {"2015", std::nullopt, {2015}},
      {"2015 2016", std::nullopt, {2015, 2016}},
      {"", std::nullopt, {}},
      {"king's AND", QStringLiteral("{set_num name}: (\"kings\"* OR \"king's\") AND {set_num name}: \"AND\"*"), {}},
      {"castle' '", QStringLiteral("{set_num name}: \"castle\"*"), {}},
      {"10179-1", QStringLiteral("{set_num}: \"10179\"* AND {set_num}: \"1\"*"), {}},
  };
  for (const Case& c : cases) {
    const RebrickableCatalog::SetsFTSQuery fts = RebrickableCatalog::setsFTSQuery(QString::fromUtf8(c.query));
    EXPECT_EQ(fts.matchText, c.match) << c.query;
    EXPECT_EQ(fts.years, c.years) << c.query;
  }
}

TEST(RebrickableCatalogText, LikeClausesBindEachWordAndItsYear) {
  const RebrickableCatalog::SetsLikeClauses like = RebrickableCatalog::setsLikeClauses(QStringLiteral("castle 2010"));
  // Names are compared without apostrophes, and typed text is no LIKE pattern.
  const QString words =
      QStringLiteral("(replace(replace(name, '''', ''), '\u2019', '') LIKE ? ESCAPE '\\' OR set_num LIKE ? ESCAPE '\\'");
  // The shared text lacks its closing bracket so that a plain word can end there and a year can
  // add its own comparison first.
  EXPECT_EQ(like.clauses, (QStringList{words + u')', words + QStringLiteral(" OR year = ?)")}));
  // Values follow the question marks in order: two for "castle", then two patterns and the whole
  // number 2010 for the year.
  EXPECT_EQ(like.values, (QVariantList{QStringLiteral("%castle%"), QStringLiteral("%castle%"), QStringLiteral("%2010%"),
                                       QStringLiteral("%2010%"), 2010}));
  EXPECT_TRUE(RebrickableCatalog::setsLikeClauses(QString()).clauses.isEmpty());
}

}  // namespace
