#pragma once

#include <QList>
#include <QSet>

#include <algorithm>
#include <optional>

namespace pellworth::SmartCollectionOrdering {

// Sort orders are signed 16-bit values in the store.
inline constexpr int kMaximumSortOrder = 32767;

// Where the rows stand after duplicating the row at `index`: `orders` holds the new sort order of
// every existing row (in row order) and `copyOrder` that of the copy, which sorts right after the
// original. Rows above the original's order move up by one. When that would pass the 16-bit limit,
// every row is renumbered 0, 1, 2 ... with the copy after the original instead; none when even that
// does not fit.
struct DuplicatePlan {
  QList<int> orders;
  int copyOrder = 0;
};
std::optional<DuplicatePlan> planDuplicate(const QList<int>& orders, int index);

// Moves the items at `sources` (positions in `items`) to `destination` (a position in the list
// before the move), keeping their relative order.
template <typename T>
QList<T> move(const QList<T>& items, const QSet<int>& sources, int destination) {
  QList<T> moved;
  QList<T> rest;
  int insertAt = std::clamp(destination, 0, int(items.size()));
  for (int i = 0; i < items.size(); ++i) {
    if (sources.contains(i)) {
      moved.append(items[i]);
      if (i < destination) --insertAt;
    } else {
      rest.append(items[i]);
    }
  }
  for (int i = 0; i < moved.size(); ++i) rest.insert(insertAt + i, moved[i]);
  return rest;
}

// Whether `count` rows can be numbered 0 … count - 1 within the 16-bit limit.
inline bool fitsPositions(qsizetype count) { return count <= kMaximumSortOrder + 1; }

}  // namespace pellworth::SmartCollectionOrdering
