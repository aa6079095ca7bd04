/*
 * Serves a stored list of catalog rows to item views. Display text depends on the column, while
 * picture address, id, colour hex and caption come from custom roles that ignore it. setRows()
 * replaces the list as a whole.
 */
#include "Views/Parts/PartsBrowserTableModel.h"

#include "Localization.h"

namespace pellworth {

void PartsBrowserTableModel::setRows(const QList<Row>& rows) {
  // A model reset costs attached views their selection and sorting work, so equal rows leave them
  // untouched.
  if (rows == rows_) return;
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

int PartsBrowserTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

int PartsBrowserTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant PartsBrowserTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case kImageURLRole: return row.imgURL ? QVariant(*row.imgURL) : QVariant();
    case kIdRole: return row.id();
    case kHexRole: return row.colorHex;
    // The list's row delegate relies on this order and treats index 2 as the category.
    case kCaptionRole: return QStringList{row.partNum, row.colorName, row.categoryName};
    case Qt::FontRole:
      if (index.column() == partNumColumn) return fixedFont_;
      return {};
    case Qt::DisplayRole:
      switch (index.column()) {
        case partNumColumn: return row.partNum;
        case nameColumn: return row.name;
        case colorColumn: return row.colorName;
        case categoryColumn: return row.categoryName;
        default: return {};
      }
    default: return {};
  }
}

QVariant PartsBrowserTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case partNumColumn: return localized(QStringLiteral("partsBrowser.column.partNum"));
    case nameColumn: return localized(QStringLiteral("partsBrowser.column.name"));
    case colorColumn: return localized(QStringLiteral("partsBrowser.column.color"));
    case categoryColumn: return localized(QStringLiteral("partsBrowser.column.category"));
    default: return QString();
  }
}

}  // namespace pellworth
