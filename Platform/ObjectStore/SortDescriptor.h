#pragma once

#include <QString>

namespace pellworth {

// Orders fetched objects by an attribute, also one reached through to-one relationships
// ("catalogSet.name"). Texts order by their Unicode scalar values; a missing value sorts before
// every present one in ascending order.
struct SortDescriptor {
  QString keyPath;
  bool ascending = true;
};

}  // namespace pellworth
