/*
 * Fills an object store with a small sample collection and runs predicates against it through
 * SqlFetchCompiler. The constructor builds the entity model, prepares the tables from it and
 * inserts the rows by plain SQL with explicit keys, which is how rows refer to one another. A test
 * may add further copies, then calls match, which compiles a predicate, runs the SQL and turns the
 * identifiers found into readable labels. The same model serves the schema and the compiler, so an
 * attribute has to be declared there before a row or predicate can use it.
 */
#include "CollectionStoreFixture.h"

#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/SqlFetchCompiler.h"
#include "ObjectStore/StoreSchema.h"

namespace pellworth::test {

namespace {
using A = AttributeType;

// Relationships are declared from both ends, the last argument naming the opposite side:
// CatalogSet.brickSets leads to BrickSet, whose catalogSet leads back through brickSets. Renaming
// one end means changing the other as well.
ObjectModel collectionModel() {
  ObjectModel model;
  model.add(EntityDescription("CatalogSet")
                .attribute("setNumber", A::String)
                .attribute("name", A::String)
                .attribute("year", A::Int16)
                .attribute("themeGroup", A::String)
                .attribute("pieceCount", A::Int32)
                .attribute("dateLastAvailable", A::Date)
                .toMany("brickSets", "BrickSet", "catalogSet")
                .toMany("catalogSetParts", "CatalogSetPart", "catalogSet"));
  model.add(EntityDescription("BrickSet")
                .attribute("referenceID", A::String)
                .attribute("dateAdded", A::Date)
                .attribute("acquisitionType", A::String)
                .attribute("overallCondition", A::String)
                .attribute("builtStatus", A::String)
                .attribute("stickerStatus", A::String)
                .attribute("completeness", A::String)
                .attribute("pricePaid", A::Decimal)
                .attribute("isDisposed", A::Boolean)
                .attribute("isFavorite", A::Boolean)
                .attribute("isTrashed", A::Boolean)
                .toOne("catalogSet", "CatalogSet", "brickSets")
                .toMany("partInventoryEntries", "PartInventoryEntry", "brickSet")
                .toMany("minifigCollectionItems", "MinifigCollectionItem", "sourceBrickSet"));
  // Joins a set, a part and a color, so a predicate on an inventory entry reaches the part name
  // through catalogSetPart and then catalogPart.
  model.add(EntityDescription("CatalogSetPart")
                .attribute("quantity", A::Int32)
                .attribute("isSpare", A::Boolean)
                .toOne("catalogSet", "CatalogSet", "catalogSetParts")
                .toOne("catalogPart", "CatalogPart", "catalogSetParts")
                .toOne("catalogColor", "CatalogColor", "catalogSetParts")
                .toMany("partInventoryEntries", "PartInventoryEntry", "catalogSetPart"));
  model.add(EntityDescription("CatalogPart")
                .attribute("partNumber", A::String)
                .attribute("name", A::String)
                .attribute("categoryName", A::String)
                .toMany("catalogSetParts", "CatalogSetPart", "catalogPart"));
  model.add(EntityDescription("CatalogColor")
                .attribute("colorID", A::Int32)
                .attribute("name", A::String)
                .toMany("catalogSetParts", "CatalogSetPart", "catalogColor"));
  model.add(EntityDescription("PartInventoryEntry")
                .attribute("quantityOwned", A::Int32)
                .attribute("notes", A::String)
                .toOne("brickSet", "BrickSet", "partInventoryEntries")
                .toOne("catalogSetPart", "CatalogSetPart", "partInventoryEntries"));
  model.add(EntityDescription("MinifigCollectionItem")
                .attribute("figNum", A::String)
                .attribute("name", A::String)
                .attribute("sourceType", A::String)
                .attribute("overallCondition", A::String)
                .attribute("dateAdded", A::Date)
                .attribute("isFavorite", A::Boolean)
                .attribute("isWishlisted", A::Boolean)
                .attribute("isTrashed", A::Boolean)
                .toOne("sourceBrickSet", "BrickSet", "minifigCollectionItems"));
  // Validation comes last because entities name others that are added later, as CatalogSet does
  // with BrickSet.
  model.validate();
  return model;
}

// Dates are stored as whole milliseconds since the epoch, in a 64-bit value.
QVariant ms(const QDateTime& date) { return QVariant::fromValue(date.toMSecsSinceEpoch()); }
// Counted back from the moment the fixture is built, so rows stay equally recent whenever the
// tests run.
QVariant daysAgo(int days) { return ms(QDateTime::currentDateTime().addDays(-days)); }
}  // namespace

// Uses the machine's time zone, so day boundaries in the sample data are local midnights. Month
// and day count from 1.
QDateTime CollectionStoreFixture::local(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

CollectionStoreFixture::CollectionStoreFixture() : model(collectionModel()) {
  // Has to run before the first insert, which needs the tables.
  prepareStoreSchema(db_, model);
  // An empty variant marks a value that is missing from a row.
  const QVariant none;
  // Each row begins with its key, which the column list leaves out. The theme groups test matching
  // on "Town": it stands alone, heads a path in "Town > Police", ends "Old Town" and begins
  // "Townsville". One availability date is past, one lies in 2099, and the others are missing.
  insert("CatalogSet", {"setNumber", "name", "year", "themeGroup", "pieceCount", "dateLastAvailable"},
         {{1, "100-1", "Police Station", 1999, "Town > Police", 500, ms(local(2020, 1, 1, 0, 0))},
          {2, "101-1", "Fire Truck", 2001, "Town > Fire", 120, ms(local(2099, 1, 1, 0, 0))},
          {3, "102-1", "Town Square", 2015, "Town", 1500, none},
          {4, "103-1", "Space Police Cruiser", 1990, "Space > Police", 300, none},
          {5, "104-1", "Townhouse Kit", 2020, "Old Town", 50, none},
          {6, "105-1", "Station", 2010, "Townsville", 800, none}});
  // The third value of a row is the key of its CatalogSet; copy g has none. Copies a and b are one
  // hour apart but on two local days, 23:30 and 00:30. Prices are written as text, and their order
  // shows whether they are compared as numbers: 5, 19.99, 100 by value, but 100, 19.99, 5 as
  // strings. Copy b is disposed, d is trashed, and e has the condition "Mint" with a capital.
  insert("BrickSet",
         {"referenceID", "catalogSet", "isFavorite", "isTrashed", "isDisposed", "acquisitionType", "overallCondition",
          "builtStatus", "stickerStatus", "completeness", "pricePaid", "dateAdded"},
         {{1, "a", 1, 1, 0, 0, "gift", "new", "partially_built", "no_stickers", "complete", "19.99",
           ms(local(2024, 3, 10, 23, 30))},
          {2, "b", 2, 0, 0, 1, "purchased", "used", "built", "applied", "incomplete", "100",
           ms(local(2024, 3, 11, 0, 30))},
          {3, "c", 3, 0, 0, 0, none, none, none, none, none, none, daysAgo(3)},
          {4, "d", 4, 0, 1, 0, "gift", "new", none, none, none, "5", daysAgo(1)},
          {5, "e", 5, 0, 0, 0, none, "Mint", none, none, none, none, daysAgo(30)},
          {6, "f", 6, 0, 0, 0, none, "", none, none, none, none, none},
          {7, "g", none, 0, 0, 0, none, none, none, none, none, none, ms(local(2000, 1, 1, 12, 0))}});
  insert("CatalogPart", {"partNumber", "name", "categoryName"},
         {{1, "3001", "Brick 2 x 4", "Bricks"},
          {2, "3020", "Plate 2 x 4", "Plates"},
          {3, "973pr1", "Torso Police", "Minifig Upper Body"}});
  insert("CatalogColor", {"colorID", "name"}, {{1, 4, "Red"}, {2, 1, "Blue"}, {3, 0, "Black"}});
  // The references are row keys, not catalog numbers: the first row, {1, 1, 1, 1, 2}, is two of
  // part 3001 in Red, whose key is 1 though its colorID is 4.
  insert("CatalogSetPart", {"catalogSet", "catalogPart", "catalogColor", "quantity"},
         {{1, 1, 1, 1, 2}, {2, 1, 1, 2, 1}, {3, 2, 2, 1, 4}, {4, 3, 1, 1, 1}, {5, 4, 3, 3, 1}});
  // Entry p2 owns 0 of the 1 piece its set part calls for, while p1, p3 and p4 own the full
  // quantity: 2, 4 and 1.
  insert("PartInventoryEntry", {"notes", "brickSet", "catalogSetPart", "quantityOwned"},
         {{1, "p1", 1, 1, 2}, {2, "p2", 1, 2, 0}, {3, "p3", 2, 3, 4}, {4, "p4", 3, 4, 1}});
  // No sourceBrickSet is filled in, even for fig-001 with source type "set". The fifth figure has
  // neither source type nor condition.
  insert("MinifigCollectionItem",
         {"figNum", "name", "sourceType", "overallCondition", "isFavorite", "isWishlisted", "isTrashed", "dateAdded"},
         {{1, "fig-001", "Police Officer", "set", "new", 1, 0, 0, ms(local(2023, 5, 1, 9, 0))},
          {2, "fig-002", "Firefighter", "external", "used", 0, 0, 0, ms(local(2023, 6, 1, 9, 0))},
          {3, "fig-003", "Astronaut", "external", "new", 0, 1, 0, daysAgo(1)},
          {4, "fig-004", "Pirate", "external", "new", 0, 0, 1, daysAgo(1)},
          {5, "fig-005", "Pilot", none, none, 0, 0, 0, daysAgo(2)}});
}

// Each row must hold one value more than columns, with the key first. Placeholder ?1 is the key,
// so column i binds to ?(i + 2): for colorID and name the places are ?1, ?2, ?3.
void CollectionStoreFixture::insert(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) {
  QStringList names{QStringLiteral("_pk")};
  QStringList places{QStringLiteral("?1")};
  for (qsizetype i = 0; i < columns.size(); ++i) {
    names.append(quotedIdentifier(columns[i]));
    places.append(QStringLiteral("?%1").arg(i + 2));
  }
  for (const QVariantList& row : rows) {
    // The three-string form of arg substitutes in a single pass, so a percent sign in a name is
    // not taken for another marker.
    db_.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quotedIdentifier(table), names.join(','), places.join(',')),
                row);
  }
}

void CollectionStoreFixture::addCopy(const QString& referenceID, const QString& setNumber, int year,
                                     int pieceCount) {
  // The row count plus one is a free key only while keys run from 1 without gaps. With six sets in
  // the sample, the first added one gets 7; deleting a row from the middle would make a later key
  // collide.
  const qint64 key = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogSet")).toLongLong() + 1;
  insert("CatalogSet", {"setNumber", "year", "pieceCount"}, {{key, setNumber, year, pieceCount}});
  const qint64 copyKey = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM BrickSet")).toLongLong() + 1;
  // The flags are written as 0 explicitly, since in SQL a NULL flag does not equal 0 and a test
  // for false would miss the copy.
  insert("BrickSet", {"referenceID", "catalogSet", "isTrashed", "isFavorite", "isDisposed"},
         {{copyKey, referenceID, key, 0, 0, 0}});
}

// Only compiles and discards the result; the database is not touched. It serves tests that care
// whether a predicate can be compiled, not what it finds.
void CollectionStoreFixture::compile(const QString& entity, const Predicate& predicate) const {
  SqlFetchCompiler(model).compile(FetchRequest(entity, predicate), SqlFetchCompiler::Output::Identifiers);
}

QStringList CollectionStoreFixture::match(const QString& entity, const Predicate& predicate) {
  const auto statement =
      SqlFetchCompiler(model).compile(FetchRequest(entity, predicate), SqlFetchCompiler::Output::Identifiers);
  // Any entity other than the first two falls back to notes, which in this model only
  // PartInventoryEntry has, so matching another entity needs a branch here.
  const QString label = entity == "BrickSet"                ? QStringLiteral("referenceID")
                        : entity == "MinifigCollectionItem" ? QStringLiteral("figNum")
                                                            : QStringLiteral("notes");
  auto query = db_.prepare(statement.sql);
  query.bind(statement.bindings);
  QStringList labels;
  while (query.step()) {
    // The fetch yields only identifiers, so each hit costs a second lookup by key to get its
    // label.
    labels.append(db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE _pk = ?1")
                                 .arg(quotedIdentifier(label), quotedIdentifier(entity)),
                             {query.value(0)})
                      .toString());
  }
  // Sorted so that a test's expected list does not depend on the order in which rows are found.
  labels.sort();
  return labels;
}

}  // namespace pellworth::test
