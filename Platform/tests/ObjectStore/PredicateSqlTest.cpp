#include "QtPrinters.h"
#include "ShopModel.h"

#include "ObjectStore/ObjectID.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/SqlFetchCompiler.h"
#include "ObjectStore/SqliteDatabase.h"
#include "ObjectStore/StoreSchema.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

QDateTime utc(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC); }
QVariant ms(int year, int month, int day) { return QVariant::fromValue(utc(year, month, day).toMSecsSinceEpoch()); }
const QUuid kCopyA("{11111111-2222-3333-4444-555555555555}");

// Copies a–d of items Falcon, Café Corner, Tower and a nameless one, with lines, parts,
// colours, checklist entries and offers (see ShopModel.h for the shape).
class PredicateSql : public testing::Test {
 protected:
  void SetUp() override {
    prepareStoreSchema(db, model);
    insert("Item", {"name", "number", "year", "retired", "price"},
           {{1, "Falcon", "75192-1", 2017, ms(2020, 1, 1), "799.99"},
            {2, "Café Corner", "10182-1", 2007, {}, "139.99"},
            {3, "Tower", "10181-1", 2008, ms(2099, 1, 1), {}},
            {4, {}, "9999-1", 0, {}, {}}});
    insert("Copy", {"label", "item", "trashed", "added", "paid", "uuid"},
           {{1, "a", 1, 0, ms(2024, 1, 10), "100.5", kCopyA.toString(QUuid::WithoutBraces)},
            {2, "b", 2, 1, {}, "99.99", {}},
            {3, "c", {}, 0, {}, {}, {}},
            {4, "d", 3, 0, {}, "1000", {}}});
    insert("Part", {"number", "name"}, {{1, "3001", "Brick 2 x 4"}, {2, "3002", "Brick 2 x 3"}, {3, "3794", "Plate, Modified"}});
    insert("Colour", {"code", "name"}, {{1, 5, "Red"}, {2, 15, "White"}});
    insert("Line", {"item", "part", "colour", "quantity"}, {{1, 1, 1, 1, 4}, {2, 1, 2, 2, 2}, {3, 2, 1, 2, 1}, {4, 3, 3, 1, 10}});
    insert("Entry", {"copy", "line", "owned"}, {{1, 1, 1, 4}, {2, 1, 2, 0}, {3, 4, 4, 3}});
    insert("Offer", {"item", "fetched", "kind"},
           {{1, 1, ms(2024, 1, 1), "sold"}, {2, 1, ms(2024, 6, 1), "stock"}, {3, 2, ms(2024, 6, 1), "sold"}});
  }

  void insert(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) {
    QStringList names = {"_pk"};
    QStringList places = {"?1"};
    for (int i = 0; i < columns.size(); ++i) {
      names.append(quotedIdentifier(columns[i]));
      places.append(QStringLiteral("?%1").arg(i + 2));
    }
    for (const auto& row : rows)
      db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quotedIdentifier(table), names.join(','), places.join(',')), row);
  }

  SqlStatementText compile(const FetchRequest& request, SqlFetchCompiler::Output output = SqlFetchCompiler::Output::Rows) {
    return SqlFetchCompiler(model).compile(request, output);
  }

  // Labels of the copies the request selects, in result order.
  QStringList labels(const FetchRequest& request) {
    FetchRequest labelled = request;
    const auto statement = compile(labelled, SqlFetchCompiler::Output::Identifiers);
    auto query = db.prepare(statement.sql);
    query.bind(statement.bindings);
    QStringList result;
    while (query.step())
      result.append(db.scalar("SELECT label FROM \"Copy\" WHERE _pk = ?1", {query.value(0)}).toString());
    return result;
  }

  QStringList copies(const QString& format, const QVariantList& arguments = {}) {
    return labels(FetchRequest("Copy", Predicate::fromFormat(format, arguments)));
  }

  ObjectModel model = test::shopModel();
  SqliteDatabase db{":memory:"};
};

struct SqlCase {
  QString format;
  QVariantList arguments;
  QStringList expected;
};

TEST_F(PredicateSql, SelectsTheExpectedRows) {
  const QDateTime may2024 = utc(2024, 5, 1);
  const QList<SqlCase> cases = {
      {"trashed == NO", {}, {"a", "c", "d"}},
      {"trashed == YES", {}, {"b"}},
      {"item.number == %@", {"75192-1"}, {"a"}},
      {"item == nil", {}, {"c"}},
      {"item.name == nil", {}, {"c"}},
      {"item.name CONTAINS[cd] %@", {"CAFE"}, {"b"}},
      {"item.name CONTAINS %@", {"Cafe"}, {}},
      {"item.name CONTAINS[c] %@", {"CAFÉ"}, {"b"}},
      {"item.name CONTAINS[d] %@", {"cafe"}, {}},
      {"item.name ==[c] %@", {"FALCON"}, {"a"}},
      {"item.name BEGINSWITH[cd] %@", {"cafe c"}, {"b"}},
      {"item.name BEGINSWITH %@", {""}, {"a", "b", "d"}},
      {"NOT (item.name CONTAINS[cd] %@)", {"falcon"}, {"b", "c", "d"}},
      {"label != %@", {"a"}, {"b", "c", "d"}},
      {"item.name != %@", {"Falcon"}, {"b", "c", "d"}},
      {"item.year >= %d AND item.year <= %d", {2007, 2008}, {"b", "d"}},
      {"item.year == %d OR item.year == %d", {2017, 2008}, {"a", "d"}},
      {"item.retired != nil AND item.retired < %@", {may2024}, {"a"}},
      {"item.retired == nil OR item.retired >= %@", {may2024}, {"b", "c", "d"}},
      {"paid > %@", {100.0}, {"a", "d"}},
      {"paid < %@", {100}, {"b"}},
      {"paid == %@", {100.5}, {"a"}},
      {"paid >= %@ AND paid <= %@", {99.99, 100.5}, {"a", "b"}},
      {"entries.@count > 0", {}, {"a", "d"}},
      {"entries.@count == 2", {}, {"a"}},
      {"entries.@count == 0", {}, {"b", "c"}},
      {"entries.@count < 2", {}, {"b", "c", "d"}},
      {"SUBQUERY(item.lines, $l, $l.part.number == %@).@count > 0", {"3001"}, {"a", "b"}},
      {"SUBQUERY(item.lines, $l, $l.part.number == %@ AND $l.colour.code == %d).@count > 0", {"3001", 15}, {"b"}},
      {"SUBQUERY(item.lines, $l, $l.part.name CONTAINS[cd] %@ AND $l.colour.code IN %@).@count > 0",
       {"BRICK", QVariantList{5}}, {"a"}},
      {"SUBQUERY(item.lines, $l, $l.quantity > 3).@count == 1", {}, {"a", "d"}},
      {"SUBQUERY(item.lines, $l, quantity > 3 AND SUBQUERY($l.entries, $e, $e.owned > 0).@count > 0).@count > 0", {}, {"a", "d"}},
      {"item.offers.@count == 0", {}, {"c", "d"}},
      {"item.offers.@count > 0 AND ANY item.offers.fetched < %@", {utc(2024, 3, 1)}, {"a"}},
      {"ANY item.lines.part.number == %@", {"3794"}, {"d"}},
      {"ANY entries.line.part.name BEGINSWITH %@", {"Plate"}, {"d"}},
      {"NOT (ANY item.offers.kind == %@)", {"stock"}, {"b", "c", "d"}},
      {"item.number IN %@", {QStringList{"75192-1", "10181-1"}}, {"a", "d"}},
      {"item.number IN %@", {QStringList{}}, {}},
      {"NOT (item.number IN %@)", {QStringList{"75192-1"}}, {"b", "c", "d"}},
      {"item.name IN[cd] %@", {QStringList{"cafe corner"}}, {"b"}},
      {"uuid == %@", {kCopyA}, {"a"}},
      {"uuid == %@", {kCopyA.toString()}, {"a"}},
      {"SELF == %@", {ObjectID("s", "Copy", 2)}, {"b"}},
      {"item == %@", {ObjectID("s", "Item", 1)}, {"a"}},
      {"item != %@", {ObjectID("s", "Item", 1)}, {"b", "c", "d"}},
      {"item IN %@", {QVariantList{ObjectID("s", "Item", 1), ObjectID("s", "Item", 2)}}, {"a", "b"}},
      {"TRUEPREDICATE", {}, {"a", "b", "c", "d"}},
      {"FALSEPREDICATE", {}, {}},
      {"added > %@", {utc(2024, 1, 1)}, {"a"}},
      {"NOT (added > %@)", {utc(2024, 1, 1)}, {"b", "c", "d"}},
      {"2000 < item.year", {}, {"a", "b", "d"}},
      {"label == nil", {}, {}},
  };
  for (const auto& c : cases) {
    QStringList rows = copies(c.format, c.arguments);
    rows.sort();
    EXPECT_EQ(rows, c.expected) << c.format.toStdString();
  }
}

TEST_F(PredicateSql, FollowsTwoLevelKeyPathsAndCounts) {
  const FetchRequest entries("Entry", Predicate::fromFormat("copy.item.number == %@", {"75192-1"}),
                             {{"line.part.number", false}});
  const auto statement = compile(entries, SqlFetchCompiler::Output::Identifiers);
  auto query = db.prepare(statement.sql);
  query.bind(statement.bindings);
  QList<qint64> keys;
  while (query.step()) keys.append(query.integer(0));
  EXPECT_EQ(keys, (QList<qint64>{2, 1}));

  const auto count = compile(FetchRequest("Line", Predicate::fromFormat("item.copies.@count > 0 AND part.name BEGINSWITH[c] %@", {"brick"})),
                             SqlFetchCompiler::Output::Count);
  EXPECT_EQ(db.scalar(count.sql, count.bindings).toLongLong(), 3);
}

TEST_F(PredicateSql, SortsThroughToOneKeyPathsWithMissingValuesFirst) {
  EXPECT_EQ(labels(FetchRequest("Copy", {}, {{"item.name", true}})), (QStringList{"c", "b", "a", "d"}));
  EXPECT_EQ(labels(FetchRequest("Copy", {}, {{"item.name", false}})), (QStringList{"d", "a", "b", "c"}));
  EXPECT_EQ(labels(FetchRequest("Copy", {}, {{"paid", true}})), (QStringList{"c", "b", "a", "d"}));
  EXPECT_EQ(labels(FetchRequest("Copy", {}, {{"trashed", true}, {"item.year", false}})), (QStringList{"a", "d", "c", "b"}));
  FetchRequest page("Copy", {}, {{"label", true}}, 2);
  page.fetchOffset = 1;
  EXPECT_EQ(labels(page), (QStringList{"b", "c"}));
}

TEST_F(PredicateSql, BindsEveryValueInsteadOfWritingItIntoTheStatement) {
  const QString hostile = QStringLiteral("x') OR 1=1; DROP TABLE \"Copy\"; --");
  const auto statement = compile(FetchRequest("Copy", Predicate::fromFormat("label == %@ OR item.name CONTAINS[cd] %@ OR item.number IN %@",
                                                                            {hostile, hostile, QStringList{hostile}})));
  EXPECT_FALSE(statement.sql.contains("DROP"));
  EXPECT_FALSE(statement.sql.contains("1=1"));
  EXPECT_EQ(copies("label == %@ OR item.name CONTAINS[cd] %@", {hostile, hostile}), QStringList{});
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM \"Copy\"").toInt(), 4);
}

TEST_F(PredicateSql, RejectsUnknownKeyPathsAndMismatchedKinds) {
  const QList<std::tuple<QString, QVariantList, ObjectStoreError::Code>> cases = {
      {"nosuch == 1", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"item.colour == 1", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"label.length == 1", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"SUBQUERY(item.lines, $l, $l.nosuch == 1).@count > 0", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"entries == nil", {}, ObjectStoreError::Code::InvalidPredicate},
      {"SUBQUERY(item, $l, $l.quantity > 1).@count > 0", {}, ObjectStoreError::Code::InvalidPredicate},
      {"$x.label == 1", {}, ObjectStoreError::Code::InvalidPredicate},
      {"label > %@", {QDateTime::currentDateTimeUtc()}, ObjectStoreError::Code::InvalidPredicate},
      {"trashed == %@", {"yes"}, ObjectStoreError::Code::InvalidPredicate},
      {"item == %@", {ObjectID("s", "Part", 1)}, ObjectStoreError::Code::InvalidPredicate},
      {"item == %@", {"Falcon"}, ObjectStoreError::Code::InvalidPredicate},
      {"item > nil", {}, ObjectStoreError::Code::InvalidPredicate},
      {"trashed CONTAINS 'x'", {}, ObjectStoreError::Code::InvalidPredicate},
      {"label == added", {}, ObjectStoreError::Code::InvalidPredicate},
      {"1 == 1", {}, ObjectStoreError::Code::InvalidPredicate},
  };
  for (const auto& [format, arguments, code] : cases) {
    try {
      compile(FetchRequest("Copy", Predicate::fromFormat(format, arguments)));
      ADD_FAILURE() << "compiled: " << format.toStdString();
    } catch (const ObjectStoreError& error) {
      EXPECT_EQ(error.code(), code) << format.toStdString() << ": " << error.what();
    }
  }
  EXPECT_THROW(compile(FetchRequest("Copy", {}, {{"item", true}})), ObjectStoreError);
  EXPECT_THROW(compile(FetchRequest("Copy", {}, {{"nosuch", true}})), ObjectStoreError);
  EXPECT_THROW(compile(FetchRequest("Nothing")), ObjectStoreError);
}

}  // namespace
