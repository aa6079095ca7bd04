#pragma once

#include "SmartCollections/FilterField.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellworth {

// Section of the domain picker.
enum class DomainGroup { myCollection, catalog };

namespace DomainGroups {
QString rawValue(DomainGroup group);
std::optional<DomainGroup> fromRawValue(const QString& raw);
const QList<DomainGroup>& allCases();
QString displayName(DomainGroup group);
}  // namespace DomainGroups

// Where a domain is evaluated: objects of a collection-store entity, or the catalog database.
struct FilterDataSource {
  enum class Kind { coreData, sqlite };
  Kind kind = Kind::sqlite;
  QString entityName;  // coreData only

  static FilterDataSource coreData(const QString& entity) { return {Kind::coreData, entity}; }
  static FilterDataSource sqlite() { return {Kind::sqlite, {}}; }
  bool operator==(const FilterDataSource&) const = default;
};

// What a smart collection's rules run over.
class FilterDomain {
 public:
  virtual ~FilterDomain() = default;

  virtual QString id() const = 0;
  virtual QString displayName() const = 0;
  virtual QString icon() const = 0;
  virtual DomainGroup group() const = 0;
  // Built anew at each call, labels localised then.
  virtual QList<FilterField> fields() const = 0;
  virtual FilterDataSource dataSource() const = 0;
  // FROM text of a catalog domain's query.
  virtual std::optional<QString> baseSQLFrom() const { return std::nullopt; }
  // Predicate formats every object of a collection domain must satisfy.
  virtual QStringList basePredicates() const { return {}; }
};

}  // namespace pellworth
