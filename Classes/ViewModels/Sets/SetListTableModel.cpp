/*
 * Turns header clicks and sort calls into comparator lists on the list model, and reports that
 * model's order back as the header's sorted column and direction. The list chosen at construction
 * decides which order is read and written and which change signal is passed on as
 * sortIndicatorChanged. A click takes the current comparators, has SetListViewModel build the next
 * list and hands it to the setter; nothing about the order is kept here.
 */
#include "ViewModels/Sets/SetListTableModel.h"

#include "Localization.h"

namespace pellworth {

SetListTableModel::SetListTableModel(SetListViewModel& list, Columns columns, QObject* parent)
    : QAbstractTableModel(parent), list_(&list), columns_(std::move(columns)) {
  if (columns_.list == SortedList::collection) {
    connect(&list, &SetListViewModel::collectionSortOrderChanged, this, &SetListTableModel::sortIndicatorChanged);
  } else {
    connect(&list, &SetListViewModel::catalogSortOrderChanged, this, &SetListTableModel::sortIndicatorChanged);
  }
}

SetListViewModel::ComparatorList SetListTableModel::sortOrder() const {
  // The QPointer turns null once the list model is destroyed; the order then reads as empty and
  // setSortOrder does nothing.
  if (!list_) return {};
  return columns_.list == SortedList::collection ? list_->collectionSortOrder() : list_->catalogSortOrder();
}

void SetListTableModel::setSortOrder(const SetListViewModel::ComparatorList& order) {
  if (!list_) return;
  if (columns_.list == SortedList::collection) {
    list_->setCollectionSortOrder(order);
  } else {
    list_->setCatalogSortOrder(order);
  }
}

std::optional<std::pair<int, Qt::SortOrder>> SetListTableModel::sortIndicator() const {
  if (showsSearchOrder()) return std::nullopt;
  return SetListViewModel::sortIndicator(sortOrder(), columns_.count, columns_.keyPathOf);
}

bool SetListTableModel::showsSearchOrder() const {
  return list_ && columns_.list == SortedList::catalog && list_->showsCatalogSearchOrder();
}

void SetListTableModel::clickHeader(int column) {
  // A column without a key path is ignored here.
  if (const std::optional<QString> keyPath = columns_.keyPathOf(column)) {
    // No column shows as sorted yet: the first click sorts it forward.
    if (showsSearchOrder()) return setSortOrder(SetListViewModel::sortOrderPuttingFirst(sortOrder(), *keyPath, true));
    setSortOrder(SetListViewModel::sortOrderAfterHeaderClick(sortOrder(), *keyPath));
  }
}

void SetListTableModel::sort(int column, Qt::SortOrder order) {
  if (const std::optional<QString> keyPath = columns_.keyPathOf(column)) {
    setSortOrder(SetListViewModel::sortOrderPuttingFirst(sortOrder(), *keyPath, order == Qt::AscendingOrder));
  }
}

int SetListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_.count; }

QVariant SetListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The section is checked against titleKeys because it indexes that list; a null key gives an
  // empty title, a bad section an invalid value.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.titleKeys.size())
    return {};
  const char* key = columns_.titleKeys[section];
  return key ? localized(QString::fromLatin1(key)) : QString();
}

}  // namespace pellworth
