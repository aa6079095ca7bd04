#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// What the catalog says around one set: its theme path, its minifigures, the sets it holds and
// the sets that hold it. Read in one go off the main thread for a set page.
struct SetRelations {
  struct RelatedSet {
    RebrickableCatalog::CatalogSetResult info;
    int quantity = 0;
  };

  // Root theme first, joined with " > "; none when the catalog is not open.
  std::optional<QString> themePath;
  QList<RebrickableCatalog::SetMinifigDetail> minifigs;
  QList<RelatedSet> subSets;
  QList<RelatedSet> parentSets;

  // Reads everything for the set; an absent catalog gives empty lists and no theme path.
  static SetRelations load(const RebrickableCatalog* catalog, const QString& setNum, std::optional<int> themeID);
  // The names of the theme and its ancestors, root first, joined with " > "; the walk stops at
  // a theme it has seen, so a parent cycle ends it.
  static QString themePathOf(const RebrickableCatalog& catalog, int themeID);
};

}  // namespace pellworth
