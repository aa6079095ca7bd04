#pragma once

#include "ViewModels/Sets/SetListTableModel.h"

#include <optional>

namespace pellworth {

// The catalog rows a set list shows, as a table for the catalog table and the catalog grid (which
// shows column 0 of each row as a card). Rows are the list model's catalogResults, or for a smart
// collection over the catalog its in-memory search filter (filteredCatalogResults). The order is
// the list model's: sort() and clickHeader() only hand it a new comparator list, which re-sorts the
// rows stably; the header shows sortIndicator(). Main thread only.
class CatalogSetListModel : public SetListTableModel {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

  enum Column { ImageColumn, SetNumberColumn, NameColumn, ThemeColumn, YearColumn, PiecesColumn, ColumnCount };
  enum Role {
    SetNumRole = Qt::UserRole + 1,  // the full set number ("10179-1")
    ImageURLRole,                   // the image address, an invalid variant when none
    IsOwnedRole,                    // whether the collection owns the set
    ResultRole,                     // the whole CatalogSetResult
    ThemeNameRole,                  // the theme's name, "—" when the catalog cannot name it
    YearRole,                       // qint64: the set's year, below 1 when not known
    PieceCountRole,                 // qint64: the set's piece count, below 1 when not known
  };

  explicit CatalogSetListModel(SetListViewModel& list, QObject* parent = nullptr);

  // A smart collection over the catalog: rows are filtered by the search text in memory.
  void setSmartCollection(bool smartCollection);
  bool isSmartCollection() const { return smartCollection_; }

  // The rows shown, in order (the set list's displayed catalog results).
  const QList<CatalogSetResult>& rows() const { return rows_; }
  // The row of a set number, or -1.
  int row(const QString& setNum) const;

  // The sort key path of a sortable column ("setNum", "name", "year", "numParts"), none otherwise.
  static std::optional<QString> sortKeyPath(int column);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  void reload();

  bool smartCollection_ = false;
  bool themeRedrawPending_ = false;
  QList<CatalogSetResult> rows_;
};

}  // namespace pellworth
