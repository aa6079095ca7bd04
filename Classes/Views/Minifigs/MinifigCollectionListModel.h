#pragma once

#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"

#include <QAbstractTableModel>

namespace pellworth {

// The entries of a minifigure collection place as rows: the picture and the figure (name over
// number, its copy count and favourite star). A row's key is its figure number, the empty text
// for copies without one.
class MinifigCollectionListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Entry = MinifigCollectionListViewModel::Entry;
  enum Column { imageColumn, figureColumn, kColumnCount };
  static constexpr int kFigNumRole = Qt::UserRole + 1;
  static constexpr int kImageURLRole = Qt::UserRole + 2;
  static constexpr int kCopyCountRole = Qt::UserRole + 3;
  static constexpr int kFavoriteRole = Qt::UserRole + 4;
  static constexpr int kFromSetRole = Qt::UserRole + 5;
  static constexpr int kNumPartsRole = Qt::UserRole + 6;

  using QAbstractTableModel::QAbstractTableModel;

  void setEntries(QList<Entry> entries);
  const QList<Entry>& entries() const { return entries_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<Entry> entries_;
};

}  // namespace pellworth
