#pragma once

#include "SmartCollections/FilterDomain.h"

namespace pellworth {

// The constants every built-in domain stores; fields and FROM text are computed per domain.
class BuiltInFilterDomain : public FilterDomain {
 public:
  QString id() const override { return id_; }
  QString displayName() const override { return displayName_; }
  QString icon() const override { return icon_; }
  DomainGroup group() const override { return group_; }
  FilterDataSource dataSource() const override { return dataSource_; }
  QStringList basePredicates() const override { return basePredicates_; }

 protected:
  BuiltInFilterDomain(const QString& id, const QString& icon, DomainGroup group, const FilterDataSource& dataSource,
                      const QStringList& basePredicates = {});

 private:
  QString id_;
  QString displayName_;
  QString icon_;
  DomainGroup group_;
  FilterDataSource dataSource_;
  QStringList basePredicates_;
};

// The user's owned copies of sets (BrickSet).
class MyCollectionDomain final : public BuiltInFilterDomain {
 public:
  MyCollectionDomain();
  QList<FilterField> fields() const override;
};

// The user's minifigures (MinifigCollectionItem).
class MyMinifiguresDomain final : public BuiltInFilterDomain {
 public:
  MyMinifiguresDomain();
  QList<FilterField> fields() const override;
};

// The user's checklist entries (PartInventoryEntry).
class MyPartsDomain final : public BuiltInFilterDomain {
 public:
  MyPartsDomain();
  QList<FilterField> fields() const override;
};

// Every catalog set.
class AllSetsDomain final : public BuiltInFilterDomain {
 public:
  AllSetsDomain();
  QList<FilterField> fields() const override;
  std::optional<QString> baseSQLFrom() const override;
};

// Every catalog minifigure.
class AllMinifiguresDomain final : public BuiltInFilterDomain {
 public:
  AllMinifiguresDomain();
  QList<FilterField> fields() const override;
  std::optional<QString> baseSQLFrom() const override;
};

// Every inventory line of the catalog: a part in one colour.
class AllPartsDomain final : public BuiltInFilterDomain {
 public:
  AllPartsDomain();
  QList<FilterField> fields() const override;
  std::optional<QString> baseSQLFrom() const override;
};

}  // namespace pellworth
