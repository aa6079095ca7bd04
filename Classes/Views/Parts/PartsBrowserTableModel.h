/*
 * Declares a read-only table model over a list of catalog rows, with custom roles numbered upwards
 * from just above Qt::UserRole.
 */
#pragma once

#include "ViewModels/Parts/PartsBrowserViewModel.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFontDatabase>

namespace pellworth {

// The browser's rows as table columns: image, part number, name, colour, category.
class PartsBrowserTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Row = PartsBrowserViewModel::CatalogBrowsePartResult;
  // The order fixes the column numbers, and kColumnCount has to stay last: imageColumn is 0 and
  // categoryColumn is 4, so the count is 5.
  enum Column { imageColumn, partNumColumn, nameColumn, colorColumn, categoryColumn, kColumnCount };
  static constexpr int kImageURLRole = Qt::UserRole + 1;
  static constexpr int kIdRole = Qt::UserRole + 2;
  static constexpr int kHexRole = Qt::UserRole + 3;
  static constexpr int kCaptionRole = Qt::UserRole + 4;

  using QAbstractTableModel::QAbstractTableModel;

  void setRows(const QList<Row>& rows);
  // Refers to the stored list itself, whose contents the next setRows() call may replace.
  const QList<Row>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QList<Row> rows_;
  // Asked for by every part number cell that paints.
  const QFont fixedFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
};

}  // namespace pellworth
