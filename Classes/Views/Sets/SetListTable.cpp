/*
 * Shows a list model's rows as a table whose sort and selection are steered from outside. A header
 * click does not sort: it is passed on as a signal, and the header goes back to the indicator last
 * set. Selection is named by a key read from the model, and changes made through setSelectedKey
 * are kept apart from the user's by a flag.
 */
#include "Views/Sets/SetListTable.h"

#include "PlatformAdjustments.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/ListedSelection.h"

#include <QHeaderView>

namespace pellworth {

SetListTable::SetListTable(QAbstractItemModel* model, QList<Column> columns, int selectionKeyRole, QWidget* parent)
    : QTableView(parent), columns_(std::move(columns)), keyRole_(selectionKeyRole) {
  ListedSelection::selectNoNeighbour(*this, *model);
  setModel(model);
  QList<FittedColumns::Column> fitted;
  for (const Column& column : columns_)
    fitted.append({column.minimum, column.ideal, column.fixed, column.elides, column.givesWay});
  new FittedColumns(this, fitted);
  applyPlatformBorderedListStyle(this);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setSortingEnabled(false);  // the list model sorts; the header only shows its sort
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(36);

  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  connect(header, &QHeaderView::sectionClicked, this, &SetListTable::headerClicked);
  // showSortIndicator may itself change the indicator and so bring this signal back; its
  // comparison with the current section and order ends the cycle.
  connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { showSortIndicator(); });
  // The selection model belongs to the model set above, so this connection has to come after
  // setModel.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!applyingSelection_) emit selectedKeyChanged(selectedKey());
  });
  showSortIndicator();
}

void SetListTable::setSortIndicator(const SortIndicator& indicator) {
  indicator_ = indicator;
  showSortIndicator();
}

void SetListTable::showSortIndicator() {
  QHeaderView* header = horizontalHeader();
  // Section -1 stands for no sorted column.
  const int section = indicator_ ? indicator_->first : -1;
  const Qt::SortOrder order = indicator_ ? indicator_->second : Qt::AscendingOrder;
  header->setSortIndicatorShown(indicator_.has_value());
  if (header->sortIndicatorSection() != section || header->sortIndicatorOrder() != order)
    header->setSortIndicator(section, order);
}

void SetListTable::headerClicked(int section) {
  // The header may have moved its indicator on the click; it shows the model's sort only.
  showSortIndicator();
  // The section is checked against the column list because it is used as an index; clicks on
  // unsortable columns end here.
  if (section >= 0 && section < columns_.size() && columns_[section].sortable) emit sortableHeaderClicked(section);
}

void SetListTable::setSelectedKey(const QVariant& key) {
  // Clearing or setting the selection below fires selectionChanged at once, and the flag keeps
  // that from being announced as the user's choice. Every path must reach the reset at the end, so
  // do not return early.
  applyingSelection_ = true;
  int found = -1;
  if (key.isValid()) {
    // Rows are searched from the top and the first match wins; an invalid key skips the search and
    // clears the selection.
    for (int row = 0; row < model()->rowCount(); ++row) {
      if (model()->index(row, 0).data(keyRole_) == key) {
        found = row;
        break;
      }
    }
  }
  if (found < 0) {
    selectionModel()->clearSelection();
  } else {
    const QModelIndex index = model()->index(found, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  }
  applyingSelection_ = false;
}

QVariant SetListTable::selectedKey() const { return ListedSelection::highlightedKey(*selectionModel(), keyRole_); }

}  // namespace pellworth
