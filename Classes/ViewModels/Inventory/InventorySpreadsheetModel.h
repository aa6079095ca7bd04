#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ViewModels/Inventory/InventoryFilters.h"

#include <QAbstractTableModel>

namespace pellworth {

class ManagedObjectContext;
class UserDefaults;
struct ObjectChanges;

// Every owned copy outside the trash as one row of ten columns, narrowed by the status filter
// (shared with the filter list through the user defaults), the search text and the date range,
// and ordered by a column (set number ascending at first; ties keep the store's set-number
// order). The footer's counts and per-currency totals are over the rows shown. The rows are read
// from the store off the main thread, once when made and again after each store change that
// touches copies or sets (a newer read drops an older one), and filtered, sorted and totalled
// there too; a change of filter or order arranges the rows held on the main thread.
class InventorySpreadsheetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    SetNumberColumn,
    NameColumn,
    YearColumn,
    ConditionColumn,
    BuiltColumn,
    PaidColumn,
    AcquiredColumn,
    DisposedColumn,
    DisposedDateColumn,
    AddedColumn,
    ColumnCount
  };
  enum Role {
    ConditionRole = Qt::UserRole + 1,  // "new", "used" or nothing
    PlaceholderRole,                   // true when the cell shows its placeholder
    DisposalTypeRole,                  // true when the disposal cell names how it left
  };

  InventorySpreadsheetModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Filters.
  const InventoryFilters& filters() const { return filters_; }
  void setSearchText(const QString& text);
  void setDateRange(const std::optional<QDate>& from, const std::optional<QDate>& to);
  QString statusFilter() const;

  // Order.
  SpreadsheetSortColumn sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_; }
  void setSortOrder(SpreadsheetSortColumn column, bool ascending);
  // A header click: the sorted column flips its direction, another one sorts ascending.
  void clickHeader(int column);
  static std::optional<SpreadsheetSortColumn> sortColumnFor(int column);

  // What the rows shown add up to.
  const QList<SpreadsheetRow>& rows() const { return shown_.rows; }
  int inStockCount() const;
  int disposedCount() const;
  const CurrencyTotals& totalPaid() const { return shown_.paid; }
  const CurrencyTotals& totalSold() const { return shown_.sold; }

  // Reads every copy from the store again, off the main thread; the rows shown stay until it lands.
  void reload();
  // Whether a read has not landed yet.
  bool isLoading() const { return reads_.isPending(); }

 signals:
  // The rows shown changed (store, filters or order); the footer follows it.
  void rowsChanged();

 private:
  // The rows shown, in order, with their totals.
  struct Arranged {
    QList<SpreadsheetRow> rows;
    CurrencyTotals paid;
    CurrencyTotals sold;
  };
  struct Arrangement {
    InventoryFilters filters;
    SpreadsheetSortColumn column;
    bool ascending;
    Arranged of(const QList<SpreadsheetRow>& all) const;
  };
  struct Read {
    QList<SpreadsheetRow> all;
    Arranged shown;
  };

  void storeChanged(const ObjectChanges& changes);
  void refilter();
  void show(Arranged arranged);
  // Called on each change of filter or order.
  void arrangementChanged();

  ManagedObjectContext& context_;
  UserDefaults& defaults_;
  InventoryFilters filters_;
  SpreadsheetSortColumn sortColumn_ = SpreadsheetSortColumn::setNumber;
  bool sortAscending_ = true;
  QList<SpreadsheetRow> all_;
  Arranged shown_;
  quint64 arrangement_ = 0;  // counts the changes of filter and order
  RequestSlot reads_{this};
};

}  // namespace pellworth
