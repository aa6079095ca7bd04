#pragma once

#include "ObjectStore/Predicate.h"
#include "ObjectStore/SortDescriptor.h"

#include <QList>
#include <QString>

namespace pellworth {

// Which objects of one entity to fetch or count, in which order. Objects that sort equal keep
// the order in which they were stored.
struct FetchRequest {
  FetchRequest() = default;
  explicit FetchRequest(QString entity, Predicate filter = {}, QList<SortDescriptor> sort = {}, int limit = 0)
      : entityName(std::move(entity)),
        predicate(std::move(filter)),
        sortDescriptors(std::move(sort)),
        fetchLimit(limit) {}

  QString entityName;
  Predicate predicate;  // true: every object
  QList<SortDescriptor> sortDescriptors;
  int fetchLimit = 0;  // 0: no limit
  int fetchOffset = 0;
};

}  // namespace pellworth
