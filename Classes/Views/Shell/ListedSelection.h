#pragma once

#include <QVariant>

#include <optional>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;

namespace pellworth {

// The one selection rule of every list beside a detail column: the column shows the item the list
// highlights, or its empty state.
namespace ListedSelection {

// What the selection becomes once the rows land anew (a search, a filter, a sort, a change from
// any window): the rows that are the lone result of the user's search select it, also in place of
// another item; otherwise the selected item stays while a row still holds it, and one that left
// takes the selection with it. Nothing takes its place: never a neighbour.
// `keyAt(row)` gives a row's key for rows 0..rowCount-1.
template <typename Key, typename KeyAt>
std::optional<Key> afterRowsLanded(const std::optional<Key>& selected, int rowCount, KeyAt keyAt,
                                   bool selectsLoneResult) {
  if (selectsLoneResult && rowCount == 1) return std::optional<Key>(keyAt(0));
  if (!selected) return std::nullopt;
  for (int row = 0; row < rowCount; ++row)
    if (keyAt(row) == *selected) return selected;
  return std::nullopt;
}

// The key of the row the user highlighted (an invalid variant for none): the selected row's, not
// the current row's, which Qt moves to a neighbour when its row leaves.
QVariant highlightedKey(const QItemSelectionModel& selection, int keyRole);

// Keeps a single-selection view from selecting a neighbour of a highlighted row that leaves, as Qt
// does on its own: the row's selection goes with it. Called before the view takes `rows`, so that
// it acts ahead of the view's own handling of the removal.
void selectNoNeighbour(QAbstractItemView& view, QAbstractItemModel& rows);

}  // namespace ListedSelection
}  // namespace pellworth
