/*
 * Compares sorted copies, so the order of the axes plays no part and neither list is changed.
 */
#include "Identify/PartDimensions.h"

#include <algorithm>

namespace pellworth {

bool PartDimensions::matches(const QList<qint64>& input, bool exactAxisCount) const {
  if (input.isEmpty()) return true;
  QList<qint64> wanted = input;
  QList<qint64> have = axes;
  std::sort(wanted.begin(), wanted.end());
  std::sort(have.begin(), have.end());
  if (exactAxisCount) return wanted == have;

  // One walk over both sorted lists uses each axis at most once: wanted [2, 2] fits [2, 2, 4] but
  // not [2, 4], where the second 2 meets the 4.
  qsizetype axis = 0;
  for (qint64 value : wanted) {
    while (axis < have.size() && have[axis] < value) ++axis;
    if (axis == have.size() || have[axis] != value) return false;
    ++axis;
  }
  return true;
}

}  // namespace pellworth
