/*
 * Presents a snapshot of the catalog search as a read-only table. showListing copies the results,
 * first years and owned numbers out of the list state, and data answers from those copies alone,
 * so views see nothing new until showListing runs again. It resets the table only when the rows or
 * years differ.
 */
#include "Views/Minifigs/MinifigCatalogTableModel.h"

#include "DisplayFormatters.h"

#include "Localization.h"

#include <QFontDatabase>
#include <QLocale>

namespace pellworth {

void MinifigCatalogTableModel::showListing(const MinifigListViewModel& listing) {
  // Rows and years are compared by value. With 50 unchanged figures and one newly owned, this
  // branch signals cells (0, 0) to (49, 4); a single different year takes the reset below.
  if (listing.catalogResults() == rows_ && listing.yearCache() == years_) {
    // New owned marks alone repaint the rows in place, keeping the scroll position and selection.
    if (listing.ownedMinifigNums() == owned_) return;
    owned_ = listing.ownedMinifigNums();
    // An empty list would ask for row -1 as its last row, so it signals nothing.
    if (!rows_.isEmpty()) emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, kColumnCount - 1));
    return;
  }
  beginResetModel();
  rows_ = listing.catalogResults();
  years_ = listing.yearCache();
  owned_ = listing.ownedMinifigNums();
  endResetModel();
}

int MinifigCatalogTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int MinifigCatalogTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant MinifigCatalogTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  const auto year = years_.constFind(row.figNum);
  const bool knownYear = year != years_.constEnd();
  switch (role) {
    // The image, id and owned roles ignore the column, so any cell of a row can supply them.
    case kImageURLRole: return row.imgURL ? QVariant(*row.imgURL) : QVariant();
    case kIdRole: return row.figNum;
    case kOwnedRole: return owned_.contains(row.figNum);
    case kPlaceholderRole: return index.column() == yearColumn && !knownYear;
    case Qt::FontRole:
      if (index.column() == figureNumColumn) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
      return {};
    case Qt::DisplayRole:
      switch (index.column()) {
        case figureNumColumn: return row.figNum;
        case nameColumn: return row.name;
        // A year reads as plain digits, never grouped.
        case yearColumn: return knownYear ? QString::number(*year) : unknownSetFactText();
        case partsColumn: return formatPieceCount(row.numParts);
        default: return {};
      }
    default: return {};
  }
}

QVariant MinifigCatalogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case figureNumColumn: return localized(QStringLiteral("minifig.catalog.column.figureNum"));
    case nameColumn: return localized(QStringLiteral("minifig.catalog.column.name"));
    case yearColumn: return localized(QStringLiteral("minifig.catalog.column.year"));
    case partsColumn: return localized(QStringLiteral("minifig.catalog.column.parts"));
    default: return QString();
  }
}

}  // namespace pellworth
