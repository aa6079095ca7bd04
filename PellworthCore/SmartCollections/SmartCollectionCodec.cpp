/*
 * Writes collections to the versioned JSON file, reads them back and plans which of them to
 * import. Reading is all or nothing: the helpers return none on the first thing they cannot read,
 * and decode() turns that into a CodecError for the whole file. Planning comes after decoding and
 * compares each collection with the stored ones by domain and rule text. That text is built by the
 * same functions that write the file's rules, so a change to the rule format also changes what
 * counts as a duplicate.
 */
#include "SmartCollections/SmartCollectionCodec.h"

#include "Localization.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/JsonReading.h"
#include "SmartCollections/SmartCollectionName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace pellworth::SmartCollectionCodec {

namespace {
// The rule's identifier is left out on purpose of the format: it is new after each read, and with
// it two equal rules would never give equal text.
QJsonObject portableCondition(const FilterCondition& condition) {
  QJsonObject object;
  object.insert(QStringLiteral("field"), FilterFieldIDs::rawValue(condition.fieldID));
  object.insert(QStringLiteral("op"), FilterOperators::rawValue(condition.op));
  object.insert(QStringLiteral("value"), condition.value.toJson());
  return object;
}

QJsonArray portableConditions(const QList<FilterCondition>& conditions) {
  QJsonArray array;
  for (const FilterCondition& condition : conditions) array.append(portableCondition(condition));
  return array;
}

QJsonObject collectionObject(const CollectionTransfer& transfer) {
  QJsonObject object;
  object.insert(QStringLiteral("conditions"), portableConditions(transfer.conditions));
  object.insert(QStringLiteral("displayMode"), transfer.displayMode);
  object.insert(QStringLiteral("domain"), transfer.domain);
  object.insert(QStringLiteral("icon"), transfer.icon);
  object.insert(QStringLiteral("matchAll"), transfer.matchAll);
  object.insert(QStringLiteral("name"), transfer.name);
  object.insert(QStringLiteral("sortAscending"), transfer.sortAscending);
  object.insert(QStringLiteral("sortColumn"), transfer.sortColumn);
  return object;
}

// A rule needs a known field, a known operator and a readable value; an unknown name fails it just
// as a missing key does.
std::optional<FilterCondition> readPortableCondition(const QJsonValue& json) {
  if (!json.isObject()) return std::nullopt;
  const QJsonObject object = json.toObject();
  auto field = json::string(object, QStringLiteral("field"));
  auto op = json::string(object, QStringLiteral("op"));
  const QJsonValue value = object.value(QStringLiteral("value"));
  if (!field || !op || !value.isObject()) return std::nullopt;
  auto fieldID = FilterFieldIDs::fromRawValue(*field);
  auto filterOp = FilterOperators::fromRawValue(*op);
  auto filterValue = FilterValue::fromJson(value.toObject());
  if (!fieldID || !filterOp || !filterValue) return std::nullopt;
  return FilterCondition::make(*fieldID, *filterOp, *filterValue);
}

// Every key that collectionObject() writes is required here, so a key added to the format would
// make files without it unreadable unless it is read as optional.
std::optional<CollectionTransfer> readCollection(const QJsonValue& json) {
  if (!json.isObject()) return std::nullopt;
  const QJsonObject object = json.toObject();
  const QJsonValue conditions = object.value(QStringLiteral("conditions"));
  auto displayMode = json::string(object, QStringLiteral("displayMode"));
  auto domain = json::string(object, QStringLiteral("domain"));
  auto icon = json::string(object, QStringLiteral("icon"));
  auto matchAll = json::boolean(object, QStringLiteral("matchAll"));
  auto name = json::string(object, QStringLiteral("name"));
  auto sortAscending = json::boolean(object, QStringLiteral("sortAscending"));
  auto sortColumn = json::string(object, QStringLiteral("sortColumn"));
  if (!conditions.isArray() || !displayMode || !domain || !icon || !matchAll || !name || !sortAscending ||
      !sortColumn) {
    return std::nullopt;
  }
  // The values follow the member order of CollectionTransfer. Several neighbours share a type, so
  // reordering the members would still compile and mix them up.
  CollectionTransfer transfer{*name, *domain, *icon, *matchAll, {}, *displayMode, *sortColumn, *sortAscending};
  for (const QJsonValue& element : conditions.toArray()) {
    auto condition = readPortableCondition(element);
    // Skipping an unreadable rule would leave a collection that matches different items, so the
    // collection is given up instead.
    if (!condition) return std::nullopt;
    transfer.conditions.append(*condition);
  }
  return transfer;
}

// The field of the first rule whose value the field cannot take; none when every rule fits or the
// domain is not known (such rules are left out wherever they run).
std::optional<FilterField> unfittingField(const CollectionTransfer& transfer) {
  const FilterDomain* domain = FilterDomainRegistry::domain(transfer.domain);
  if (!domain) return std::nullopt;
  // Kept in a local so that begin() and end() below belong to the same list.
  const QList<FilterField> fields = domain->fields();
  for (const FilterCondition& condition : transfer.conditions) {
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&](const FilterField& candidate) { return candidate.id == condition.fieldID; });
    // A field that the domain does not list is passed over, not reported. The field is returned as
    // a copy because the list ends with this function.
    if (field != fields.end() && !field->valueType.fits(condition.op, condition.value)) return *field;
  }
  return std::nullopt;
}

// Lets decode() report and leave in one return statement; the caller may pass null when the reason
// does not matter.
std::optional<QList<CollectionTransfer>> fail(CodecError* error, const CodecError& reason) {
  if (error) *error = reason;
  return std::nullopt;
}
}  // namespace

// The arguments are given in the order of the placeholders in each key: %@ takes a text, %lld the
// number.
QString CodecError::errorDescription() const {
  switch (kind_) {
    case Kind::unsupportedVersion:
      return localizedFormat(QStringLiteral("smartCollection.codec.unsupportedVersion %lld"), {number_});
    case Kind::invalidFormat: return localized(QStringLiteral("smartCollection.codec.invalidFormat"));
    case Kind::tooManyCollections:
      return localizedFormat(QStringLiteral("smartCollection.codec.tooManyCollections %lld"), {number_});
    case Kind::ruleDoesNotFit:
      return localizedFormat(QStringLiteral("smartCollection.codec.ruleDoesNotFit %@ %@"), {collection_, field_});
    case Kind::valueTooLong:
      return localizedFormat(QStringLiteral("smartCollection.codec.valueTooLong %@ %@ %lld"),
                             {collection_, field_, number_});
  }
  return {};
}

// No collections still give a complete file, with an empty array and the version.
QByteArray encode(const QList<CollectionTransfer>& collections, bool prettyPrinted) {
  QJsonArray array;
  for (const CollectionTransfer& transfer : collections) array.append(collectionObject(transfer));
  QJsonObject root;
  root.insert(QStringLiteral("collections"), array);
  root.insert(QStringLiteral("version"), kCurrentVersion);
  // QJsonObject keeps its keys sorted, which is the order the file needs.
  return QJsonDocument(root).toJson(prettyPrinted ? QJsonDocument::Indented : QJsonDocument::Compact);
}

// Stops at the first problem and never returns part of a file. An empty "collections" array is
// valid and gives an empty list, so callers must tell that from none.
std::optional<QList<CollectionTransfer>> decode(const QByteArray& bytes, CodecError* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    return fail(error, CodecError::invalidFormat());
  }
  const QJsonObject root = document.object();
  auto version = json::integer(root, QStringLiteral("version"));
  if (!version) return fail(error, CodecError::invalidFormat());
  // With a current version of 1, a file of version 2 is refused here, before its collections are
  // read by rules that may not apply to them.
  if (*version > kCurrentVersion) return fail(error, CodecError::unsupportedVersion(*version));

  const QJsonValue collections = root.value(QStringLiteral("collections"));
  if (!collections.isArray()) return fail(error, CodecError::invalidFormat());
  QList<CollectionTransfer> transfers;
  for (const QJsonValue& element : collections.toArray()) {
    auto transfer = readCollection(element);
    if (!transfer) return fail(error, CodecError::invalidFormat());
    // Runs before the length check, so a collection with both problems is reported as
    // ruleDoesNotFit. The name comes straight from the file and is passed through cleaned() before
    // it goes into the message.
    if (const auto field = unfittingField(*transfer))
      return fail(error, CodecError::ruleDoesNotFit(SmartCollectionName::cleaned(transfer->name), field->displayName));
    if (const FilterCondition* rule = FilterCondition::firstTooLong(transfer->conditions))
      return fail(error, CodecError::valueTooLong(SmartCollectionName::cleaned(transfer->name),
                                                  FilterDomainRegistry::fieldName(transfer->domain, rule->fieldID)));
    transfers.append(*transfer);
  }
  return transfers;
}

// Relies on sorted keys and compact output: equal rule lists give the same text, which
// duplicateKey() needs.
QString canonicalConditionsJSON(const QList<FilterCondition>& conditions) {
  return QString::fromUtf8(QJsonDocument(portableConditions(conditions)).toJson(QJsonDocument::Compact));
}

// A collection in "myCollection" without rules has the key "myCollection|[]". Rule order counts,
// since the array keeps it. The name is not part of the key, so a renamed copy is still a
// duplicate.
QString duplicateKey(const QString& domain, const QList<FilterCondition>& conditions) {
  return domain + QLatin1Char('|') + canonicalConditionsJSON(conditions);
}

std::optional<ImportPlan> planImport(const QList<CollectionTransfer>& decoded, const QList<StoredCollection>& stored,
                                     CodecError* error) {
  // The stored keys are built once, so each decoded collection costs one lookup instead of a pass
  // over all stored ones.
  QSet<QString> storedKeys;
  for (const StoredCollection& collection : stored) {
    // Rules that cannot be read are not "no rules": such a collection duplicates nothing.
    auto conditions = FilterCondition::decodeStoredList(collection.conditionsJSON);
    // The default domain stands in for a missing one, as otherwise a collection exported and
    // imported again would not be recognised.
    if (conditions)
      storedKeys.insert(duplicateKey(collection.domain.value_or(QLatin1String(kDefaultDomain)), *conditions));
  }

  ImportPlan plan;
  plan.storedCount = stored.size();
  // Only stored keys are compared. Two equal collections within the file are both kept when
  // neither is stored.
  for (const CollectionTransfer& transfer : decoded) {
    if (storedKeys.contains(duplicateKey(transfer.domain, transfer.conditions))) {
      ++plan.duplicateCount;
    } else {
      plan.collections.append(transfer);
    }
  }
  // With 32760 stored, 7 new ones reach 32767 and pass, and an eighth is refused. When everything
  // is a duplicate the check is skipped, as no sort order is handed out.
  if (!plan.collections.isEmpty() && plan.storedCount + plan.collections.size() > kMaximumCollectionCount) {
    if (error) *error = CodecError::tooManyCollections(kMaximumCollectionCount);
    return std::nullopt;
  }
  for (qsizetype i = 0; i < plan.collections.size(); ++i) {
    // Numbering goes on from the stored count: with 3 stored, two new collections get 3 and 4. The
    // check above keeps the highest at 32766, so the cast to 16 bits loses nothing.
    plan.sortOrders.append(static_cast<qint16>(plan.storedCount + i));
  }
  return plan;
}

}  // namespace pellworth::SmartCollectionCodec
