/*
 * Presents the set list's catalog results as table rows, copied into rows_ by reload() whenever
 * the results or the smart collection mode change. Ownership and theme names are not part of that
 * copy: data() asks the list for them at each call, so a change there needs only a dataChanged for
 * the cells concerned, not a reset.
 */
#include "ViewModels/Sets/CatalogSetListModel.h"

#include "DisplayFormatters.h"

#include "Concurrency/ServiceThreads.h"
#include "SetNumberNormalizer.h"

#include <QLocale>

namespace pellworth {

CatalogSetListModel::CatalogSetListModel(SetListViewModel& list, QObject* parent)
    : SetListTableModel(list,
                        {ColumnCount,
                         &CatalogSetListModel::sortKeyPath,
                         {nullptr, "table.column.setNumber", "table.column.name", "table.column.theme",
                          "table.column.year", "table.column.pieces"},
                         SortedList::catalog},
                        parent) {
  connect(&list, &SetListViewModel::catalogResultsChanged, this, &CatalogSetListModel::reload);
  // The search text filters in memory only for a smart collection; otherwise the rows wait for
  // catalogResultsChanged.
  connect(&list, &SetListViewModel::searchTextChanged, this, [this] {
    if (smartCollection_) reload();
  });
  connect(&list, &SetListViewModel::ownedSetNumbersChanged, this, [this] {
    // With no rows the last index would be row -1, hence the test for empty.
    if (!rows_.isEmpty()) emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1), {IsOwnedRole});
  });
  // Names looked up while drawing arrive after the paint that asked for them; one redraw per turn.
  connect(&list, &SetListViewModel::themeNameCacheChanged, this, [this] {
    if (themeRedrawPending_) return;
    themeRedrawPending_ = true;
    postToMainThread(this, [this] {
      // Cleared before the signal, so that names arriving because of this redraw can ask for
      // another.
      themeRedrawPending_ = false;
      // The rows may have changed since the redraw was posted, so their number is read now.
      if (!rows_.isEmpty()) emit dataChanged(index(0, ThemeColumn), index(int(rows_.size()) - 1, ThemeColumn));
    });
  });
  reload();
}

void CatalogSetListModel::setSmartCollection(bool smartCollection) {
  if (smartCollection_ == smartCollection) return;
  smartCollection_ = smartCollection;
  reload();
}

void CatalogSetListModel::reload() {
  if (!list_) return;
  beginResetModel();
  // Taken between the begin and end calls, because views must drop their old indexes before the
  // row count changes.
  rows_ = smartCollection_ ? list_->filteredCatalogResults() : list_->catalogResults();
  endResetModel();
}

// A linear search that gives the first match.
int CatalogSetListModel::row(const QString& setNum) const {
  for (int i = 0; i < rows_.size(); ++i) {
    if (rows_[i].setNum == setNum) return i;
  }
  return -1;
}

std::optional<QString> CatalogSetListModel::sortKeyPath(int column) {
  switch (column) {
    case SetNumberColumn: return QStringLiteral("setNum");
    case NameColumn: return QStringLiteral("name");
    case YearColumn: return QStringLiteral("year");
    case PiecesColumn: return QStringLiteral("numParts");
    // The image and theme columns end here: they offer no sort key.
    default: return std::nullopt;
  }
}

// A table has no child rows, so a valid parent gives 0.
int CatalogSetListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CatalogSetListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size() || !list_) return {};
  const CatalogSetResult& set = rows_[index.row()];
  // The custom roles ignore the column, so a grid that shows only column 0 can still read every
  // value of the set. Only DisplayRole goes on to the choice by column.
  switch (role) {
    case SetNumRole: return set.setNum;
    case ImageURLRole: return set.imgURL ? QVariant(*set.imgURL) : QVariant();
    case IsOwnedRole: return list_->ownedSetNumbers().contains(set.setNum);
    case ResultRole: return QVariant::fromValue(set);
    case ThemeNameRole: return list_->themeName(set.themeID);
    case YearRole: return qint64(set.year);
    case PieceCountRole: return qint64(set.numParts);
    case Qt::DisplayRole: break;
    default: return {};
  }
  switch (index.column()) {
    // Text for display only; SetNumRole gives the full number, which is what row() compares.
    case SetNumberColumn: return SetNumberNormalizer::displayNumber(set.setNum);
    case NameColumn: return set.name;
    case ThemeColumn: return list_->themeName(set.themeID);
    case YearColumn: return formatSetYear(set.year);
    case PiecesColumn: return formatPieceCount(set.numParts);
    default: return {};
  }
}

}  // namespace pellworth
