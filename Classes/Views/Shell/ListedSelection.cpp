/*
 * Reads the key of the first selected row, and turns a view's selection mode off for the length of
 * a row removal.
 */
#include "Views/Shell/ListedSelection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace pellworth::ListedSelection {

QVariant highlightedKey(const QItemSelectionModel& selection, int keyRole) {
  const QModelIndexList rows = selection.selectedRows();
  return rows.isEmpty() ? QVariant() : rows.first().data(keyRole);
}

void selectNoNeighbour(QAbstractItemView& view, QAbstractItemModel& rows) {
  // A view picks a neighbour only in single selection; for the removal it has none.
  QObject::connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, &view, [&view] {
    if (view.selectionMode() != QAbstractItemView::SingleSelection) return;
    view.setSelectionMode(QAbstractItemView::NoSelection);
    // Single-shot, so each removal restores the mode once; until then the check above returns
    // early and no second restore is queued.
    QObject::connect(
        view.model(), &QAbstractItemModel::rowsRemoved, &view,
        [&view] { view.setSelectionMode(QAbstractItemView::SingleSelection); }, Qt::SingleShotConnection);
  });
}

}  // namespace pellworth::ListedSelection
