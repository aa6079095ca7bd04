#pragma once

#include <QString>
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

// Which selected item rows that land may take away: one a listing held, or one shown from
// elsewhere (a link, another window) once the user's query has changed since. An item shown from
// elsewhere that no listing held stays through reloads of the same query (a sort, a change in the
// store, the list shown again): the list highlights nothing meanwhile.
template <typename Key>
class Tracker {
 public:
  // The window's selection as the list shows it; `held`: whether the rows shown now hold it.
  void shown(const std::optional<Key>& selected, bool held, const QString& query) { remember(selected, held, query); }
  template <typename KeyAt>
  void shown(const std::optional<Key>& selected, int rowCount, KeyAt keyAt, const QString& query) {
    bool held = false;
    for (int row = 0; selected && !held && row < rowCount; ++row) held = keyAt(row) == *selected;
    shown(selected, held, query);
  }

  // Whether rows that landed for `query` keep `selected`; `held`: whether they hold it.
  bool keeps(const std::optional<Key>& selected, bool held, const QString& query) {
    const bool keep = held || !selected || shownFromElsewhere(selected, query);
    remember(keep ? selected : std::nullopt, held, query);
    return keep;
  }

  // The selection once the rows land: `afterRowsLanded` for an item a listing held; a lone result
  // of the same query does not replace an item shown from elsewhere.
  template <typename KeyAt>
  std::optional<Key> afterRowsLanded(const std::optional<Key>& selected, int rowCount, KeyAt keyAt,
                                     bool selectsLoneResult, const QString& query) {
    if (shownFromElsewhere(selected, query)) selectsLoneResult = false;
    const std::optional<Key> after = ListedSelection::afterRowsLanded(selected, rowCount, keyAt, selectsLoneResult);
    if (after && after != selected) {  // a lone result in its place
      remember(after, true, query);
      return after;
    }
    const bool held = after.has_value();
    return keeps(selected, held, query) ? selected : std::nullopt;
  }

 private:
  bool shownFromElsewhere(const std::optional<Key>& selected, const QString& query) const {
    return selected && selected == selected_ && !listed_ && query == query_;
  }
  void remember(const std::optional<Key>& selected, bool held, const QString& query) {
    if (selected != selected_) {
      selected_ = selected;
      query_ = query;
      listed_ = false;
    }
    listed_ = listed_ || held;
  }

  std::optional<Key> selected_;
  QString query_;  // the user's query when the item was first shown
  bool listed_ = false;
};

// The key of the row the user highlighted (an invalid variant for none): the selected row's, not
// the current row's, which Qt moves to a neighbour when its row leaves.
QVariant highlightedKey(const QItemSelectionModel& selection, int keyRole);

// Keeps a single-selection view from selecting a neighbour of a highlighted row that leaves, as Qt
// does on its own: the row's selection goes with it. Called before the view takes `rows`, so that
// it acts ahead of the view's own handling of the removal.
void selectNoNeighbour(QAbstractItemView& view, QAbstractItemModel& rows);

}  // namespace ListedSelection
}  // namespace pellworth
