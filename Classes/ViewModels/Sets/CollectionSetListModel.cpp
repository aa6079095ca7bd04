#include "ViewModels/Sets/CollectionSetListModel.h"

#include "AppLogger.h"
#include "CurrencyFormatter.h"
#include "DisplayFormatters.h"
#include "Model/BrickSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectStoreError.h"
#include "SetNumberNormalizer.h"

#include <QLocale>

namespace pellworth {

namespace {

QString displayKey(const BrickSet& copy) {
  if (const std::optional<QString> number = copy.setNumber()) return *number;
  return copy.objectID().uriText();
}

// The catalog sets of `copies` in one read: the caller holds them, so each copy's catalogSet()
// finds its set in the context instead of reading it from the store one query at a time. On a
// failed read the copies still read their sets one by one.
QList<ObjectPtr> readCatalogSets(ManagedObjectContext& context, const QList<std::shared_ptr<BrickSet>>& copies) {
  QVariantList ids;
  ids.reserve(copies.size());
  for (const auto& copy : copies) {
    if (QVariant id = copy->value(QStringLiteral("catalogSet")); id.isValid()) ids.append(std::move(id));
  }
  if (ids.isEmpty()) return {};
  try {
    return context.fetch(
        FetchRequest(CatalogSet::entityName(), Predicate::fromFormat(QStringLiteral("SELF IN %@"), {QVariant(ids)})));
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[SetList] catalog set read failed:" << error.what();
    return {};
  }
}

}  // namespace

CollectionSetListModel::CollectionSetListModel(SetListViewModel& list, ManagedObjectContext& context, QObject* parent)
    : SetListTableModel(
          list,
          {ColumnCount,
           &CollectionSetListModel::sortKeyPath,
           {nullptr, "table.column.setNumber", "table.column.name", "table.column.theme", "table.column.year",
            "table.column.pieces", "table.column.condition", "table.column.value", "table.column.added"},
           SortedList::collection},
          parent),
      context_(context) {
  connect(&list, &SetListViewModel::searchTextChanged, this, [this] {
    if (item_ && item_->isCatalogItem()) return;  // the request has no search there
    refreshOwnedSetsFetch();
  });
  connect(&list, &SetListViewModel::collectionSortColumnChanged, this, &CollectionSetListModel::applyCollectionSort);
  connect(&list, &SetListViewModel::collectionSortAscendingChanged, this, &CollectionSetListModel::applyCollectionSort);
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &CollectionSetListModel::storeChanged);
  refreshOwnedSetsFetch();
}

void CollectionSetListModel::setSidebarItem(const std::optional<SidebarItem>& item) {
  item_ = item;
  // The catalog places share one request (every copy not in the trash): the rows and the owned
  // set numbers already follow the store, so going from one to another fetches nothing.
  if (list_ && sameRequest(list_->collectionFetchRequest(item_), request_)) return;
  refreshOwnedSetsFetch();
}

bool CollectionSetListModel::sameRequest(const FetchRequest& a, const FetchRequest& b) {
  const auto sameSort = [](const SortDescriptor& x, const SortDescriptor& y) {
    return x.keyPath == y.keyPath && x.ascending == y.ascending;
  };
  return a.entityName == b.entityName && a.predicate == b.predicate && a.fetchLimit == b.fetchLimit &&
         a.fetchOffset == b.fetchOffset &&
         std::equal(a.sortDescriptors.cbegin(), a.sortDescriptors.cend(), b.sortDescriptors.cbegin(),
                    b.sortDescriptors.cend(), sameSort);
}

// ---- fetching ----

QList<std::shared_ptr<BrickSet>> CollectionSetListModel::fetchCopies() const {
  try {
    return context_.fetch<BrickSet>(request_);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[SetList] fetch failed:" << error.what();
    return {};
  }
}

void CollectionSetListModel::refreshOwnedSetsFetch() {
  if (!list_) return;
  request_ = list_->collectionFetchRequest(item_);
  recompute(fetchCopies());
}

void CollectionSetListModel::applyCollectionSort() {
  if (!list_ || (item_ && item_->isCatalogItem())) return;
  list_->setCollectionSortOrder(list_->makeCollectionSortOrder());
  refreshOwnedSetsFetch();
}

// Rows are recomputed when the fetched copies change; other changes (a renamed set, a new price)
// only redraw.
void CollectionSetListModel::storeChanged(const ObjectChanges&) {
  QList<ObjectID> ids;
  try {
    ids = context_.fetchObjectIDs(request_);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[SetList] fetch failed:" << error.what();
  }
  if (ids != fetched_) {
    recompute(fetchCopies());
  } else if (!displayed_.isEmpty()) {
    for (int row = 0; row < copies_.size(); ++row) sets_[row] = copies_[row]->catalogSet();
    emit dataChanged(index(0, 0), index(int(displayed_.size()) - 1, ColumnCount - 1));
  }
}

void CollectionSetListModel::recompute(const QList<std::shared_ptr<BrickSet>>& copies) {
  QSet<QString> owned;
  fetched_.clear();
  // Held for the whole pass, so each catalog set is read from the store once.
  const QList<ObjectPtr> held = readCatalogSets(context_, copies);
  QList<std::shared_ptr<CatalogSet>> sets;
  for (const auto& copy : copies) {
    fetched_.append(copy->objectID());
    sets.append(copy->catalogSet());
    if (const std::optional<QString> number = sets.last() ? sets.last()->setNumber() : std::nullopt)
      owned.insert(*number);
  }
  if (list_) list_->setOwnedSetNumbers(owned);

  QList<ObjectID> displayed;
  const bool partsInProgress = item_ && item_->is(SidebarItem::Kind::partsInProgress);
  const QList<std::shared_ptr<BrickSet>> shown = displayedCopies(copies, partsInProgress);
  for (const auto& copy : shown) displayed.append(copy->objectID());
  const bool rowsChanged = displayed != displayed_;
  if (rowsChanged) beginResetModel();
  displayed_ = displayed;
  copies_ = shown;
  sets_.clear();
  for (const auto& copy : shown) sets_.append(copy->catalogSet());
  if (rowsChanged) endResetModel();
  emit displayedSetsChanged();
}

QList<std::shared_ptr<BrickSet>> CollectionSetListModel::displayedCopies(const QList<std::shared_ptr<BrickSet>>& copies,
                                                                         bool partsInProgress) {
  QSet<QString> seen;
  QList<std::shared_ptr<BrickSet>> shown;
  for (const auto& copy : copies) {
    const QString key = displayKey(*copy);
    if (seen.contains(key)) continue;
    // Tested before the number counts as seen: a complete copy must not hide an incomplete one.
    if (partsInProgress && hasCompleteChecklist(*copy)) continue;
    seen.insert(key);
    shown.append(copy);
  }
  return shown;
}

bool CollectionSetListModel::hasCompleteChecklist(const BrickSet& copy) {
  const auto entries = copy.inventoryEntryList();
  if (entries.isEmpty()) return false;
  return std::all_of(entries.cbegin(), entries.cend(), [](const std::shared_ptr<PartInventoryEntry>& entry) {
    const std::shared_ptr<CatalogSetPart> line = entry->catalogSetPart();
    return line && entry->quantityOwned() >= line->quantity();
  });
}

std::shared_ptr<BrickSet> CollectionSetListModel::brickSet(int row) const {
  if (row < 0 || row >= copies_.size()) return nullptr;
  return copies_[row];
}

std::optional<ObjectID> CollectionSetListModel::singleSearchMatch() const {
  if (displayed_.size() != 1 || !list_ || list_->searchText().isEmpty()) return std::nullopt;
  return displayed_.first();
}

// ---- sorting ----

std::optional<QString> CollectionSetListModel::sortKeyPath(int column) {
  switch (column) {
    case SetNumberColumn: return QStringLiteral("catalogSet.setNumber");
    case NameColumn: return QStringLiteral("catalogSet.name");
    case YearColumn: return QStringLiteral("catalogSet.year");
    case PiecesColumn: return QStringLiteral("catalogSet.pieceCount");
    case ConditionColumn: return QStringLiteral("overallCondition");
    case AddedColumn: return QStringLiteral("dateAdded");
    default: return std::nullopt;
  }
}

// ---- table ----

int CollectionSetListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(displayed_.size());
}

QVariant CollectionSetListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == ObjectIDRole) return QVariant::fromValue(displayed_.value(index.row()));
  const std::shared_ptr<BrickSet> copy = brickSet(index.row());
  if (!copy) return {};
  const std::shared_ptr<CatalogSet> set = sets_.value(index.row());
  const auto optionalText = [](const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); };
  const std::optional<QString> condition = copy->overallCondition();
  const bool knownCondition = condition && fromRawValue<OverallCondition>(*condition);
  const auto guide = [&] { return set ? set->preferredPriceGuide() : nullptr; };
  switch (role) {
    case ImageURLRole: return set ? optionalText(set->imageURL()) : QVariant();
    case IsFavoriteRole: return copy->isFavorite();
    case ConditionRole: return knownCondition ? QVariant(*condition) : QVariant();
    case SetNumRole: return set ? optionalText(set->setNumber()) : QVariant();
    case PriceAmountRole: {
      const auto preferred = guide();
      return preferred && preferred->avgPrice() ? QVariant(preferred->avgPrice()->toString()) : QVariant();
    }
    case PriceCurrencyRole: {
      const auto preferred = guide();
      return preferred ? optionalText(preferred->currency()) : QVariant();
    }
    case Qt::DisplayRole: break;
    default: return {};
  }
  switch (index.column()) {
    case SetNumberColumn:
      return set && set->setNumber() ? SetNumberNormalizer::displayNumber(*set->setNumber()) : QString();
    case NameColumn: return set ? set->name().value_or(set->setNumber().value_or(QString())) : QString();
    case ThemeColumn:
      return set ? set->themeName().value_or(SetListViewModel::unknownThemeName())
                 : SetListViewModel::unknownThemeName();
    case YearColumn: return QString::number(set ? set->year() : 0);
    case PiecesColumn: return QLocale().toString(set ? set->pieceCount() : 0);
    case ConditionColumn: return overallConditionName(fromRawValue<OverallCondition>(condition.value_or(QString())));
    case ValueColumn: {
      const auto preferred = guide();
      return CurrencyFormatter::format(preferred ? preferred->avgPrice() : std::nullopt,
                                       preferred ? preferred->currency() : std::nullopt);
    }
    case AddedColumn: return formatOptionalDate(copy->dateAdded());
    default: return {};
  }
}

}  // namespace pellworth
