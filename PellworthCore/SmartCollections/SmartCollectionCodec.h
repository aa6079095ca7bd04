#pragma once

#include "SmartCollections/FilterCondition.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// The smart-collection file (".tolvancollection"): UTF-8 JSON with sorted keys holding a format
// version and the collections, rules written without identifiers.
namespace SmartCollectionCodec {

inline constexpr qint64 kCurrentVersion = 1;
inline constexpr const char* kFileExtension = ".tolvancollection";
inline constexpr const char* kTypeIdentifier = "app.tolvan.smart-collection";
// The domain a stored collection without one is exported with, and compared as on import.
inline constexpr const char* kDefaultDomain = "myCollection";

// One collection as it travels in a file.
struct CollectionTransfer {
  QString name;
  QString domain;
  QString icon;
  bool matchAll = true;
  QList<FilterCondition> conditions;
  QString displayMode;
  QString sortColumn;
  bool sortAscending = true;

  bool operator==(const CollectionTransfer&) const = default;
};

struct ExportDocument {
  qint64 version = kCurrentVersion;
  QList<CollectionTransfer> collections;
  bool operator==(const ExportDocument&) const = default;
};

class CodecError {
 public:
  enum class Kind { unsupportedVersion, invalidFormat, tooManyCollections, ruleDoesNotFit, valueTooLong };

  static CodecError unsupportedVersion(qint64 version) { return {Kind::unsupportedVersion, version}; }
  static CodecError invalidFormat() { return {Kind::invalidFormat, 0}; }
  static CodecError tooManyCollections(qint64 limit) { return {Kind::tooManyCollections, limit}; }
  // A rule whose value is not of the kind its field takes ("Year greater than" a text).
  static CodecError ruleDoesNotFit(const QString& collection, const QString& field) {
    return {Kind::ruleDoesNotFit, 0, collection, field};
  }
  // A rule whose value is longer than FilterValue::kMaxTextLength, the limit its number holds.
  static CodecError valueTooLong(const QString& collection, const QString& field) {
    return {Kind::valueTooLong, FilterValue::kMaxTextLength, collection, field};
  }

  Kind kind() const { return kind_; }
  // The file's version (unsupportedVersion), the collection limit (tooManyCollections) or the
  // length limit (valueTooLong).
  qint64 number() const { return number_; }
  // The collection and the field's name (ruleDoesNotFit, valueTooLong).
  const QString& collection() const { return collection_; }
  const QString& field() const { return field_; }
  // The user-facing message, localised when asked for.
  QString errorDescription() const;

  bool operator==(const CodecError&) const = default;

 private:
  CodecError(Kind kind, qint64 number, QString collection = {}, QString field = {})
      : kind_(kind), number_(number), collection_(std::move(collection)), field_(std::move(field)) {}
  Kind kind_;
  qint64 number_;
  QString collection_;
  QString field_;
};

// Never fails: rule values always hold finite numbers and valid dates. The export writes compact.
QByteArray encode(const QList<CollectionTransfer>& collections, bool prettyPrinted);

// Every rule read gets a new random identifier. A version above kCurrentVersion is reported
// before anything else of the file is looked at. A rule on a field of its collection's domain
// whose value that field cannot take is refused (ruleDoesNotFit, naming the first such
// collection): it would filter by something nobody chose. So is a rule whose value is too long
// (valueTooLong): the catalog could not run it.
std::optional<QList<CollectionTransfer>> decode(const QByteArray& bytes, CodecError* error = nullptr);

// The rules as the file writes them: a compact JSON array, sorted keys, no identifiers.
QString canonicalConditionsJSON(const QList<FilterCondition>& conditions);

// Domain id, "|", canonical rule text: what makes an imported collection a duplicate.
QString duplicateKey(const QString& domain, const QList<FilterCondition>& conditions);

// What the importer knows of a collection already stored.
struct StoredCollection {
  std::optional<QString> domain;
  std::optional<QString> conditionsJSON;
};

struct ImportPlan {
  QList<CollectionTransfer> collections;  // to import, in file order
  QList<qint16> sortOrders;               // one per collection to import
  qsizetype duplicateCount = 0;
  qsizetype storedCount = 0;
};

// Sort orders are 16-bit in the store.
inline constexpr qint64 kMaximumCollectionCount = 32767;

// Drops the decoded collections that duplicate a stored one and numbers the rest after the
// stored ones. A stored collection is compared as the export writes it: no domain is
// kDefaultDomain, no rules are the empty list; one whose rules cannot be read (the export leaves
// it out) matches nothing. Refused (tooManyCollections) when the sort orders would pass the
// 16-bit range.
std::optional<ImportPlan> planImport(const QList<CollectionTransfer>& decoded, const QList<StoredCollection>& stored,
                                     CodecError* error = nullptr);

}  // namespace SmartCollectionCodec
}  // namespace pellworth
