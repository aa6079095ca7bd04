#pragma once

#include "ViewModels/Minifigs/MinifigListViewModel.h"

#include <QAbstractTableModel>

namespace pellworth {

// The catalog minifigure list as table columns: image, figure number (with its owned mark), name,
// first year and parts.
class MinifigCatalogTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Row = MinifigListViewModel::CatalogMinifigResult;
  enum Column { imageColumn, figureNumColumn, nameColumn, yearColumn, partsColumn, kColumnCount };
  static constexpr int kImageURLRole = Qt::UserRole + 1;
  static constexpr int kIdRole = Qt::UserRole + 2;
  static constexpr int kOwnedRole = Qt::UserRole + 3;
  // True for a cell that shows a stand-in ("-" for an unknown year), drawn in a quieter style.
  static constexpr int kPlaceholderRole = Qt::UserRole + 4;

  using QAbstractTableModel::QAbstractTableModel;

  // Takes the rows, first years and owned figure numbers the list state holds now.
  void showListing(const MinifigListViewModel& listing);
  const QList<Row>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QList<Row> rows_;
  QHash<QString, int> years_;
  QSet<QString> owned_;
};

}  // namespace pellworth
