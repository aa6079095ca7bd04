#pragma once

#include <QTableView>
#include <QVariant>

#include <optional>

namespace pellworth {

// What the set tables share: columns fitted as every table's are (FittedColumns: sized to their
// content or fixed, only the ones that hold long names elide and the trailing ones give way where
// the table has not the room), header clicks that ask the list model to sort (the rows come back
// sorted; the header only shows the sort the model reports), and a one-row selection named by a
// key that the table announces only when the user changes it.
class SetListTable : public QTableView {
  Q_OBJECT

 public:
  struct Column {
    int minimum = 0;
    int ideal = 0;
    bool fixed = false;
    bool sortable = false;
    // See FittedColumns::Column.
    bool elides = false;
    bool givesWay = false;
  };
  // The column that shows the sort and its direction; none when no column does.
  using SortIndicator = std::optional<std::pair<int, Qt::SortOrder>>;

  SetListTable(QAbstractItemModel* model, QList<Column> columns, int selectionKeyRole, QWidget* parent = nullptr);

  void setSortIndicator(const SortIndicator& indicator);
  const SortIndicator& sortIndicator() const { return indicator_; }

  // Highlights the row whose key is `key` (none for an invalid key or a key without row),
  // without announcing it.
  void setSelectedKey(const QVariant& key);
  QVariant selectedKey() const;

  const QList<Column>& columns() const { return columns_; }

 signals:
  // A click on the header of a sortable column; the list model decides the new order.
  void sortableHeaderClicked(int column);
  // The user selected a row (its key) or cleared the selection (an invalid key).
  void selectedKeyChanged(const QVariant& key);

 private:
  void headerClicked(int section);
  void showSortIndicator();

  QList<Column> columns_;
  int keyRole_;
  SortIndicator indicator_;
  bool applyingSelection_ = false;
};

}  // namespace pellworth
