/*
 * Tests how Predicate turns format text and arguments into a predicate tree and prints that tree
 * back as text. One parameterized test runs a table of formats through fromFormat() and format(),
 * then parses the printed text again to show that it is stable. The remaining tests build
 * compounds directly, look at the parsed tree and its constants, and check that bad input raises
 * ObjectStoreError instead of yielding a predicate. Others probe nesting from both sides, with
 * depths that must parse and depths that must be refused.
 */
#include "QtPrinters.h"

#include "ObjectStore/ObjectID.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/Predicate.h"
#include "ParameterNames.h"

#include <QDateTime>
#include <QSize>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

// One row of the round-trip table. The same canonical text is expected from the first print and
// from the print after reparsing, so it has to be valid input itself.
struct FormatCase {
  QString format;
  // Consumed from left to right, one per placeholder, with %K taking a key path and %@ or %d a
  // value. "%K >= %@ AND %K <= %@" therefore needs four entries, and the key path is passed twice.
  QVariantList arguments;
  QString canonical;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FormatCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.format.toStdString(); }

// Fixed in UTC so that the expected text "2024-05-01T10:00:00.000Z" does not depend on the time
// zone of the machine.
QDateTime may1() { return QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC); }

class PredicateFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(PredicateFormat, PrintsCanonicalTextThatParsesBackToItself) {
  const auto& c = GetParam();
  const Predicate predicate = Predicate::fromFormat(c.format, c.arguments);
  EXPECT_EQ(predicate.format(), c.canonical);
  // The second parse gets no arguments, so the printed text must carry each value inline, as in
  // CAST("...", "UUID"). It also proves that a quoted "%@" stays plain text: were it read as a
  // placeholder, this call would lack an argument and throw.
  EXPECT_EQ(Predicate::fromFormat(predicate.format()).format(), c.canonical);
}

// The expected strings are built from uriText(), so the table does not fix the layout of the URI.
// Rows compare this one id with several different key paths, because parsing does not match the
// entity of an id to the path.
const ObjectID kCopyId(QStringLiteral("0c4f0a4e-1c1d-4d3a-9a55-4b7f58a0a001"), QStringLiteral("BrickSet"), 12);

// A compound inside another compound prints in parentheses even where precedence makes them
// redundant: "a == 1 AND b == 2 OR c == 3" becomes "(a == 1 AND b == 2) OR c == 3". Nested ANDs
// are not flattened either. Values print in one form as well, so true becomes YES, an invalid
// QVariant becomes nil and 1e3 becomes 1000.
INSTANTIATE_TEST_SUITE_P(
    FormatsOfTheApplication, PredicateFormat,
    testing::Values(
        FormatCase{"isTrashed == NO", {}, "isTrashed == NO"}, FormatCase{"isTrashed == YES", {}, "isTrashed == YES"},
        FormatCase{"id == %@",
                   {QUuid("{6b1e6f8c-2f55-4d8e-9d1b-7a2f3c4d5e6f}")},
                   R"(id == CAST("6b1e6f8c-2f55-4d8e-9d1b-7a2f3c4d5e6f", "UUID"))"},
        FormatCase{"catalogSet.setNumber == %@", {"75192-1"}, R"(catalogSet.setNumber == "75192-1")"},
        FormatCase{"catalogSet == %@ AND catalogPart == %@ AND catalogColor == %@",
                   {kCopyId, kCopyId, kCopyId},
                   "catalogSet == CAST(\"" + kCopyId.uriText() + "\", \"ObjectID\") AND catalogPart == CAST(\"" +
                       kCopyId.uriText() + "\", \"ObjectID\") AND catalogColor == CAST(\"" + kCopyId.uriText() +
                       "\", \"ObjectID\")"},
        FormatCase{"sourceBrickSet == nil", {}, "sourceBrickSet == nil"},
        FormatCase{"colorID == %d", {15}, "colorID == 15"},
        FormatCase{
            "sourceType == %@ OR sourceType == nil", {"external"}, R"(sourceType == "external" OR sourceType == nil)"},
        FormatCase{"quantityOwned > 0", {}, "quantityOwned > 0"},
        FormatCase{"catalogSet.year == %d", {qint16(2019)}, "catalogSet.year == 2019"},
        FormatCase{
            "catalogSet.dateLastAvailable != nil AND catalogSet.dateLastAvailable < %@",
            {may1()},
            R"(catalogSet.dateLastAvailable != nil AND catalogSet.dateLastAvailable < CAST("2024-05-01T10:00:00.000Z", "NSDate"))"},
        FormatCase{"SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == %@).@count > 0",
                   {"3001"},
                   R"(SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == "3001").@count > 0)"},
        FormatCase{
            "SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.name CONTAINS[cd] %@ AND "
            "$p.catalogColor.colorID IN %@).@count > 0",
            {"brick", QVariant::fromValue(QList<int>{1, 5})},
            R"(SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.name CONTAINS[cd] "brick" AND $p.catalogColor.colorID IN {1, 5}).@count > 0)"},
        FormatCase{"%K CONTAINS[cd] %@",
                   {"catalogSet.themeGroup", "Star Wars"},
                   R"(catalogSet.themeGroup CONTAINS[cd] "Star Wars")"},
        FormatCase{"NOT (%K CONTAINS[cd] %@)",
                   {"catalogSet.setNumber", "75"},
                   R"(NOT (catalogSet.setNumber CONTAINS[cd] "75"))"},
        FormatCase{"%K ==[cd] %@", {"acquisitionType", "gift"}, R"(acquisitionType ==[cd] "gift")"},
        FormatCase{"%K !=[c] %@", {"acquisitionType", "gift"}, R"(acquisitionType !=[c] "gift")"},
        FormatCase{"%K >= %@ AND %K <= %@",
                   {"catalogSet.pieceCount", qint64(100), "catalogSet.pieceCount", qint64(500)},
                   "catalogSet.pieceCount >= 100 AND catalogSet.pieceCount <= 500"},
        FormatCase{"%K > %@", {"pricePaid", 19.99}, "pricePaid > 19.99"},
        FormatCase{"%K == %@", {"isFavorite", true}, "isFavorite == YES"},
        FormatCase{"%K == nil", {"overallCondition"}, "overallCondition == nil"},
        FormatCase{"%K > %@", {"partInventoryEntries.@count", qint64(3)}, "partInventoryEntries.@count > 3"},
        FormatCase{"figNum IN %@", {QStringList{"fig-001", "fig-002"}}, R"(figNum IN {"fig-001", "fig-002"})"},
        FormatCase{"catalogSet.cachedPriceGuides.@count == 0", {}, "catalogSet.cachedPriceGuides.@count == 0"},
        FormatCase{"ANY catalogSet.cachedPriceGuides.lastFetchDate < %@",
                   {may1()},
                   R"(ANY catalogSet.cachedPriceGuides.lastFetchDate < CAST("2024-05-01T10:00:00.000Z", "NSDate"))"},
        FormatCase{"brickSet == %@ AND catalogSetPart == %@",
                   {kCopyId, QVariant()},
                   "brickSet == CAST(\"" + kCopyId.uriText() + "\", \"ObjectID\") AND catalogSetPart == nil"},
        FormatCase{"TRUEPREDICATE", {}, "TRUEPREDICATE"}, FormatCase{"FALSEPREDICATE", {}, "FALSEPREDICATE"},
        // Alternative spellings print in one canonical form.
        FormatCase{"a = 1 && (b <> 'x' || !(c =< -2.5))", {}, R"(a == 1 AND (b != "x" OR NOT (c <= -2.5)))"},
        FormatCase{"name contains[DC] \"it's \\\"quoted\\\"\"", {}, R"(name CONTAINS[cd] "it's \"quoted\"")"},
        FormatCase{"name == '%@'", {}, R"(name == "%@")"},
        FormatCase{"(a == 1 AND b == 2) AND c == 3", {}, "(a == 1 AND b == 2) AND c == 3"},
        FormatCase{"a == 1 AND b == 2 OR c == 3", {}, "(a == 1 AND b == 2) OR c == 3"},
        FormatCase{"SOME offers.kind BEGINSWITH[c] 'st'", {}, R"(ANY offers.kind BEGINSWITH[c] "st")"},
        FormatCase{"SELF == %@", {kCopyId}, "SELF == CAST(\"" + kCopyId.uriText() + "\", \"ObjectID\")"},
        FormatCase{"#name == 1", {}, "name == 1"}, FormatCase{"count == 1e3", {}, "count == 1000"}),
    test::numberedCases([](const FormatCase& c) { return c.format; }));

TEST(PredicateCompounds, PrintEmptyAndSingleCompoundsAsTheirMeaning) {
  const auto x = Predicate::fromFormat("x == 1");
  // Empty compounds follow the usual logic: an AND of nothing holds, an OR of nothing does not.
  // Both print as a keyword that can be parsed again.
  EXPECT_EQ(Predicate::andPredicate({}).format(), "TRUEPREDICATE");
  EXPECT_EQ(Predicate::orPredicate({}).format(), "FALSEPREDICATE");
  EXPECT_EQ(Predicate::andPredicate({x}).format(), "x == 1");
  // The middle child is an AND holding only x, so it prints as plain "x == 1" without parentheses,
  // while the two-part OR needs them. Repeated operands are kept.
  const auto nested = Predicate::andPredicate({x, Predicate::andPredicate({x}), Predicate::orPredicate({x, x})});
  EXPECT_EQ(nested.format(), "x == 1 AND x == 1 AND (x == 1 OR x == 1)");
  EXPECT_EQ(nested.kind(), Predicate::Kind::And);
  // The single-child AND is still a node in the tree although the text hides it, so equal text
  // does not imply equal structure.
  EXPECT_EQ(nested.subpredicates()[1].kind(), Predicate::Kind::And);
}

TEST(PredicateCompounds, ExposeTheirStructure) {
  const auto p = Predicate::fromFormat("ANY offers.kind ==[cd] %@", {"Sold"});
  ASSERT_EQ(p.kind(), Predicate::Kind::Comparison);
  EXPECT_EQ(p.quantifier(), Predicate::Quantifier::Any);
  EXPECT_EQ(p.comparisonOperator(), Predicate::Operator::Equal);
  EXPECT_EQ(p.options(), Predicate::CaseInsensitive | Predicate::DiacriticInsensitive);
  EXPECT_EQ(p.leftExpression().keyPath(), "offers.kind");
  EXPECT_EQ(p.rightExpression().constantValue(), QVariant("Sold"));
  // Equality holds between a predicate filled from arguments and one written with literals, so a
  // bound true must be stored just as YES is.
  EXPECT_EQ(Predicate::fromFormat("%K == %@", {"isFavorite", true}), Predicate::fromFormat("isFavorite == YES"));
}

TEST(PredicateArguments, KeepTheirKinds) {
  // Sends one argument through the parser and returns the constant that ends up on the right-hand
  // side.
  const auto value = [](const QVariant& argument) {
    return Predicate::fromFormat("x == %@", {argument}).rightExpression().constantValue();
  };
  EXPECT_EQ(value(true).typeId(), QMetaType::Bool);
  // An int goes in and a 64-bit integer comes out.
  EXPECT_EQ(value(7).typeId(), QMetaType::LongLong);
  EXPECT_EQ(value(2.5).typeId(), QMetaType::Double);
  EXPECT_EQ(value(QString("t")).typeId(), QMetaType::QString);
  EXPECT_FALSE(value(QVariant()).isValid());
  // Noon at an offset of 3600 seconds is 11:00 UTC. QDateTime compares instants, so the equality
  // check passes although the stored value has moved to UTC, which the check after it confirms.
  const QDateTime local(QDate(2024, 1, 1), QTime(12, 0), QTimeZone(3600));
  EXPECT_EQ(value(local).toDateTime(), local);
  EXPECT_EQ(value(local).toDateTime().timeSpec(), Qt::UTC);
  const auto list = value(QVariant::fromValue(QList<qint16>{3, 4})).toList();
  ASSERT_EQ(list.size(), 2);
  // List elements are widened one by one, just like single values, so qint16 entries also arrive
  // as 64-bit integers.
  EXPECT_EQ(list[1].typeId(), QMetaType::LongLong);
}

TEST(PredicateErrors, AreReportedAsInvalidPredicates) {
  // Key paths given as arguments are checked, not pasted into the text, so "a; DROP TABLE x"
  // fails. The 100000 balanced parentheses and the repeated NOT are well formed apart from their
  // depth, so only a nesting limit can reject them, and it must act before the stack runs out.
  const QList<std::pair<QString, QVariantList>> cases = {
      {"", {}},
      {"a ==", {}},
      {"a == 1 AND", {}},
      {"(a == 1", {}},
      {"a == 1)", {}},
      {"a === 1", {}},
      {"a == 'unterminated", {}},
      {"a == %@", {}},         // missing argument
      {"a == 1", {1}},         // surplus argument
      {"%K == 1", {5}},        // %K needs a text
      {"%K == 1", {"a.b c"}},  // malformed key path
      {"%K == 1", {"a; DROP TABLE x"}},
      {"a == %d", {"text"}},
      {"a == %d", {2.5}},
      {"a == %@", {QVariant::fromValue(QSize(1, 2))}},  // unsupported kind
      {"a == %@", {qQNaN()}},
      {"a IN 5", {}},
      {"a LIKE 'x'", {}},
      {"ALL a == 1", {}},
      {"a ==[x] 1", {}},
      {"SUBQUERY(a, $p, $p == 1) == 1", {}},
      {"AND == 1", {}},
      {"a.@count.b == 1", {}},
      {"a == CAST('not a date', 'NSDate')", {}},
      {"a == {1, {2}}", {}},
      // Dates past what a date can hold, and nesting deep enough to run a recursive parser out of stack.
      {"a == CAST(1e300, 'NSDate')", {}},
      {"a == CAST(-1e300, 'NSDate')", {}},
      {"a == CAST(9223372036854775807, 'NSDate')", {}},
      {QString("(").repeated(100000) + "a == 1" + QString(")").repeated(100000), {}},
      {QString("NOT ").repeated(100000) + "a == 1", {}},
      {"a IN " + QString("{").repeated(100000), {}},
      {"SUBQUERY(x, $y, " + QString("SUBQUERY(x, $y, ").repeated(50000) + "a == 1", {}},
      {QString("SUBQUERY(").repeated(20000), {}},
  };
  for (const auto& [format, arguments] : cases) {
    try {
      Predicate::fromFormat(format, arguments);
      // Reached only when nothing was thrown. The failure is non-fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "parsed: " << format.toStdString();
    } catch (const ObjectStoreError& error) {
      // The text is cut to 80 characters because the nesting cases run to 100000 and more.
      EXPECT_EQ(error.code(), ObjectStoreError::Code::InvalidPredicate) << format.left(80).toStdString();
    }
  }
}

TEST(PredicateNesting, ReasonableDepthsParse) {
  // Each repeat adds a parenthesis and a NOT, so 40 repeats make 80 levels if both are counted. A
  // nesting limit tightened below that breaks this test.
  const QString deep = QString("(NOT ").repeated(40) + "a == 1" + QString(")").repeated(40);
  EXPECT_NO_THROW(Predicate::fromFormat(deep));
  // A number cast to NSDate counts from the start of 2001 in UTC, so 0 gives exactly that instant.
  EXPECT_EQ(Predicate::fromFormat("a == CAST(0, 'NSDate')").rightExpression().constantValue().toDateTime(),
            QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
}

}  // namespace
