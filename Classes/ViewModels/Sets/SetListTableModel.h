#pragma once

#include "ViewModels/Sets/SetListViewModel.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <optional>

namespace pellworth {

// What the collection and catalog tables share: the columns' titles and sort key paths, and header
// sorting through the list model's comparator list (the collection's or the catalog's). The model
// never orders rows itself; the header only shows sortIndicator().
class SetListTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The column whose comparator is first in the list model's order, and its direction; none when
  // that key path has no column or the catalog rows show a search's order.
  std::optional<std::pair<int, Qt::SortOrder>> sortIndicator() const;
  // A click on a header: the first column flips its direction, another one comes first ascending
  // (as does any column while the rows show a search's order). Columns that do not sort ignore it.
  void clickHeader(int column);
  // Puts the column's comparator first with the given direction.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  int columnCount(const QModelIndex& parent = {}) const override;
  // The localised column titles ("table.column.…"); the image column has none.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  void sortIndicatorChanged();

 protected:
  enum class SortedList { collection, catalog };
  struct Columns {
    int count = 0;
    std::optional<QString> (*keyPathOf)(int column) = nullptr;
    QList<const char*> titleKeys;  // one per column, null for no title
    SortedList list = SortedList::catalog;
  };
  SetListTableModel(SetListViewModel& list, Columns columns, QObject* parent);

  QPointer<SetListViewModel> list_;

 private:
  SetListViewModel::ComparatorList sortOrder() const;
  bool showsSearchOrder() const;
  void setSortOrder(const SetListViewModel::ComparatorList& order);

  Columns columns_;
};

}  // namespace pellworth
