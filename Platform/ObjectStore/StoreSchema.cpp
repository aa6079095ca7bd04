/*
 * Creates or extends the tables of a store to fit a model, with everything done inside one
 * transaction. The bookkeeping tables come first, because each entity's pass reads and writes the
 * recorded attribute types. For each entity, the names of its existing columns decide between
 * creating the table and adding what is missing; indexes follow once the columns exist, and the
 * type check closes the pass. The store identifier is read last, or made if there is none.
 */
#include "ObjectStore/StoreSchema.h"

#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/SqlFetchCompiler.h"
#include "ObjectStore/SqliteDatabase.h"
#include "ObjectStore/StorageValue.h"

#include <QSet>
#include <QUuid>

namespace pellworth {

namespace {

// Scalars are NOT NULL with a default because SQLite refuses to add a NOT NULL column without a
// non-null default; existing rows then read 0. The other types stay nullable, so an absent value
// is NULL.
QString columnDefinition(const AttributeDescription& attribute) {
  QString type;
  switch (attribute.type) {
    case AttributeType::String:
    case AttributeType::UUID: type = QStringLiteral("TEXT"); break;
    // Compared as plain text, "10" would sort before "9"; the collation goes with the column into
    // its comparisons and indexes.
    case AttributeType::Decimal: type = QStringLiteral("TEXT COLLATE decimal"); break;
    case AttributeType::Binary: type = QStringLiteral("BLOB"); break;
    case AttributeType::Date: type = QStringLiteral("INTEGER"); break;
    case AttributeType::Int16:
    case AttributeType::Int32:
    case AttributeType::Boolean: type = QStringLiteral("INTEGER NOT NULL DEFAULT 0"); break;
  }
  return quotedIdentifier(attribute.name) + u' ' + type;
}

// Nullable and without a foreign key clause, so the column itself does not make SQLite check that
// the referenced row exists.
QString referenceDefinition(const RelationshipDescription& relationship) {
  return quotedIdentifier(relationship.name) + QStringLiteral(" INTEGER");
}

QSet<QString> existingColumns(SqliteDatabase& database, const QString& table) {
  QSet<QString> columns;
  auto statement = database.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
  statement.bind({table});
  while (statement.step()) columns.insert(statement.value(0).toString());
  return columns;
}

// Runs at each opening, so an index already there by name is left alone. Table Note with column
// title gives Note_title_index.
void createIndex(SqliteDatabase& database, const QString& table, const QString& column) {
  database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                       .arg(quotedIdentifier(table + u'_' + column + QStringLiteral("_index")), quotedIdentifier(table),
                            quotedIdentifier(column)));
}

// The model's attribute types as recorded in the file, to refuse changes a migration cannot make.
void checkAndRecordTypes(SqliteDatabase& database, const EntityDescription& entity) {
  for (const auto& attribute : entity.attributes()) {
    const QVariant recorded =
        database.scalar(QStringLiteral("SELECT type FROM pw_attributes WHERE entity = ?1 AND name = ?2"),
                        {entity.name(), attribute.name});
    const QString type = attributeTypeName(attribute.type);
    if (recorded.isValid() && recorded.toString() != type)
      throw ObjectStoreError(ObjectStoreError::Code::Migration,
                             QStringLiteral("%1.%2 changed from %3 to %4; the store cannot be migrated")
                                 .arg(entity.name(), attribute.name, recorded.toString(), type));
    // A type is recorded once and not removed here, so an attribute that leaves the model and
    // returns with another type is still refused.
    if (!recorded.isValid())
      database.execute(QStringLiteral("INSERT INTO pw_attributes (entity, name, type) VALUES (?1, ?2, ?3)"),
                       {entity.name(), attribute.name, type});
  }
}

void prepareEntity(SqliteDatabase& database, const EntityDescription& entity) {
  const QString table = quotedIdentifier(entity.name());
  const auto columns = existingColumns(database, entity.name());
  if (columns.isEmpty()) {
    QStringList definitions = {QStringLiteral("%1 INTEGER PRIMARY KEY").arg(QLatin1String(kPrimaryKeyColumn))};
    for (const auto& attribute : entity.attributes()) definitions.append(columnDefinition(attribute));
    for (const auto* relationship : entity.toOneRelationships()) definitions.append(referenceDefinition(*relationship));
    database.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))));
  } else {
    // Columns are matched by name alone; a changed type passes here and is caught by
    // checkAndRecordTypes.
    for (const auto& attribute : entity.attributes())
      if (!columns.contains(attribute.name))
        database.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnDefinition(attribute)));
    for (const auto* relationship : entity.toOneRelationships())
      if (!columns.contains(relationship->name))
        database.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, referenceDefinition(*relationship)));
  }
  for (const auto& attribute : entity.attributes())
    if (attribute.indexed) createIndex(database, entity.name(), attribute.name);
  for (const auto* relationship : entity.toOneRelationships()) createIndex(database, entity.name(), relationship->name);
  // May throw after the table was altered; the caller's transaction covers those changes.
  checkAndRecordTypes(database, entity);
}

}  // namespace

QString prepareStoreSchema(SqliteDatabase& database, const ObjectModel& model) {
  QString identifier;
  database.transaction([&] {
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS pw_metadata (key TEXT PRIMARY KEY, value TEXT)"));
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS pw_attributes (entity TEXT, name TEXT, type TEXT, PRIMARY KEY (entity, name))"));
    database.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS pw_primary_keys (entity TEXT PRIMARY KEY, max INTEGER)"));
    for (const auto& entity : model.entities()) prepareEntity(database, entity);
    identifier =
        database.scalar(QStringLiteral("SELECT value FROM pw_metadata WHERE key = 'storeIdentifier'")).toString();
    if (identifier.isEmpty()) {
      identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
      database.execute(QStringLiteral("INSERT INTO pw_metadata (key, value) VALUES ('storeIdentifier', ?1)"),
                       {identifier});
    }
  });
  return identifier;
}

}  // namespace pellworth
