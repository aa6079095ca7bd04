/*
 * Deletes rows directly in the database, without making objects of them. The request is compiled
 * to a list of primary keys, and deleteRows then walks the entity's to-many relationships, dealing
 * with the referring rows before the rows themselves. A cascade calls deleteRows again for the
 * related entity, so the ids from deeper levels gather in one ObjectChanges.
 */
#include "ObjectStore/BatchDelete.h"

#include "ObjectStore/SqlFetchCompiler.h"
#include "ObjectStore/SqliteDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pellworth {

namespace {

// Packs the keys into one JSON array text such as "[4,7]". json_each unpacks it again inside the
// statement, so a single bound parameter carries a list of whatever length and the SQL text stays
// the same.
QString keyList(const QList<qint64>& keys) {
  QJsonArray array;
  for (qint64 key : keys) array.append(key);
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<qint64> selectKeys(SqliteDatabase& database, const QString& sql, const QVariantList& bindings) {
  QList<qint64> keys;
  auto statement = database.prepare(sql);
  statement.bind(bindings);
  while (statement.step()) keys.append(statement.integer(0));
  return keys;
}

ObjectChanges deleteRows(SqliteDatabase& database, const ObjectModel& model, const QString& storeIdentifier,
                         const EntityDescription& entity, const QList<qint64>& keys) {
  ObjectChanges changes;
  // This also ends the recursion where a cascade finds no related rows.
  if (keys.isEmpty()) return changes;
  const QString list = keyList(keys);
  const QString pk = QLatin1String(kPrimaryKeyColumn);
  for (const auto& relationship : entity.relationships()) {
    // A to-one reference is a column of the row being deleted and goes with it. For a to-many one
    // the reference sits in the related table, under the inverse's name.
    if (!relationship.toMany) continue;
    const auto& destination = *model.entityNamed(relationship.destinationEntity);
    const QString table = quotedIdentifier(destination.name());
    const QString reference = quotedIdentifier(relationship.inverseName);
    const QList<qint64> related = selectKeys(
        database,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (SELECT value FROM json_each(?1))").arg(pk, table, reference),
        {list});
    if (relationship.deleteRule == DeleteRule::Cascade) {
      // With parent 4 and children 7 and 9 the inner call deletes "[7,9]" first, then this one
      // deletes "[4]", and the deleted ids come out as 7, 9, 4.
      changes.append(deleteRows(database, model, storeIdentifier, destination, related));
      continue;
    }
    database.execute(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 IN (SELECT value FROM json_each(?1))")
                         .arg(table, reference, pk),
                     {keyList(related)});
    for (qint64 key : related) changes.updated.append(ObjectID(storeIdentifier, destination.name(), key));
  }
  // The rows go after the related ones were deleted or cleared, so no step leaves a reference to a
  // missing row.
  database.execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT value FROM json_each(?1))")
                       .arg(quotedIdentifier(entity.name()), pk),
                   {list});
  for (qint64 key : keys) changes.deleted.append(ObjectID(storeIdentifier, entity.name(), key));
  return changes;
}

}  // namespace

ObjectChanges batchDelete(SqliteDatabase& database, const ObjectModel& model, const QString& storeIdentifier,
                          const FetchRequest& request) {
  const auto statement = SqlFetchCompiler(model).compile(request, SqlFetchCompiler::Output::Identifiers);
  const QList<qint64> keys = selectKeys(database, statement.sql, statement.bindings);
  return deleteRows(database, model, storeIdentifier, *model.entityNamed(request.entityName), keys);
}

}  // namespace pellworth
