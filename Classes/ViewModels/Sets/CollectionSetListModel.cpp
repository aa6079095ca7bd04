#include "ViewModels/Sets/CollectionSetListModel.h"

#include "AppLogger.h"
#include "CatalogError.h"
#include "CurrencyFormatter.h"
#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SetNumberNormalizer.h"

#include <QLocale>

#include <algorithm>
#include <variant>

namespace pellworth {

namespace {

QString displayKey(const BrickSet& copy) {
  if (const std::optional<QString> number = copy.setNumber()) return *number;
  return copy.objectID().uriText();
}

// The catalog sets of `copies` in one read: the caller holds them, so each copy's catalogSet()
// finds its set in the context instead of reading it from the store one query at a time.
QList<ObjectPtr> readCatalogSets(ManagedObjectContext& context, const QList<std::shared_ptr<BrickSet>>& copies) {
  QVariantList ids;
  ids.reserve(copies.size());
  for (const auto& copy : copies) {
    if (QVariant id = copy->value(QStringLiteral("catalogSet")); id.isValid()) ids.append(std::move(id));
  }
  if (ids.isEmpty()) return {};
  return context.fetch(
      FetchRequest(CatalogSet::entityName(), Predicate::fromFormat(QStringLiteral("SELF IN %@"), {QVariant(ids)})));
}

// What the rows take from the store besides the copies and their sets, each in one read.
struct SetExtras {
  QHash<qint64, QList<std::shared_ptr<CachedPriceGuide>>> guides;  // by catalog set key
};

SetExtras readSetExtras(ManagedObjectContext& context, const QList<ObjectPtr>& sets) {
  SetExtras extras;
  QVariantList ids;
  ids.reserve(sets.size());
  for (const ObjectPtr& set : sets) ids.append(QVariant::fromValue(set->objectID()));
  const auto guides = context.fetch<CachedPriceGuide>(FetchRequest(
      CachedPriceGuide::entityName(), Predicate::fromFormat(QStringLiteral("catalogSet IN %@"), {QVariant(ids)})));
  for (const auto& guide : guides) {
    const QVariant set = guide->value(QStringLiteral("catalogSet"));
    if (set.isValid()) extras.guides[set.value<ObjectID>().primaryKey()].append(guide);
  }
  return extras;
}

// The star and the badge speak of the copies the list holds (`held`), as the set's page does.
CollectionSetRow rowOf(const BrickSet& copy, const CollectionSetListModel::HeldCopies& held, const SetExtras& extras) {
  CollectionSetRow row;
  row.id = copy.objectID();
  row.isFavorite = held.anyFavorite;
  row.copyCount = held.count;
  row.overallCondition = copy.overallCondition();
  row.dateAdded = copy.dateAdded();
  const std::shared_ptr<CatalogSet> set = copy.catalogSet();
  if (!set) return row;
  const qint64 key = set->objectID().primaryKey();
  row.hasCatalogSet = true;
  row.setNumber = set->setNumber();
  row.name = set->name();
  row.themeName = set->themeName();
  row.imageURL = set->imageURL();
  row.year = set->year();
  row.pieceCount = set->pieceCount();
  if (const std::shared_ptr<CachedPriceGuide> guide = CatalogSet::preferredPriceGuide(extras.guides.value(key))) {
    row.price = guide->marketPrice();
    row.priceCurrency = guide->currency();
    row.priceCondition = fromRawValue<PricingCondition>(guide->conditionType().value_or(QString()));
  }
  return row;
}

// The set's one market value says which copies it prices: a used value beside a sealed copy is
// not what that copy would fetch.
QString valueText(const CollectionSetRow& row) {
  const QString amount = CurrencyFormatter::format(row.price, row.priceCurrency);
  if (!row.price || !row.priceCondition) return amount;
  return localizedFormat(*row.priceCondition == PricingCondition::new_ ? QStringLiteral("table.value.new %@")
                                                                       : QStringLiteral("table.value.used %@"),
                         {amount});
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
  connect(&list, &SetListViewModel::smartCollectionOrderChanged, this, &CollectionSetListModel::applyCollectionSort);
  // Any change may add, drop or alter a row (a copy, its set, a price guide, a checklist entry).
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &CollectionSetListModel::reload);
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

// ---- reading ----

void CollectionSetListModel::refreshOwnedSetsFetch() {
  if (!list_) return;
  reload();
}

void CollectionSetListModel::applyCollectionSort() {
  if (!list_ || (item_ && item_->isCatalogItem())) return;
  list_->setCollectionSortOrder(list_->makeCollectionSortOrder());
  refreshOwnedSetsFetch();
}

// Read on a worker: making the objects of thousands of copies would hold the window for frames.
void CollectionSetListModel::reload() {
  // Made again for every read: a smart collection's request is its stored rules, which the change
  // that asks for this read may have edited.
  if (list_) request_ = list_->collectionFetchRequest(item_);
  const bool partsInProgress = item_ && item_->is(SidebarItem::Kind::partsInProgress);
  std::shared_ptr<RebrickableCatalog> catalog = partsInProgress && list_ ? list_->catalog() : nullptr;
  reads_.run(withWorkerContext(context_,
                               [request = request_, partsInProgress, catalog = std::move(catalog)](
                                   ManagedObjectContext& reader) -> std::variant<Read, QString> {
                                 try {
                                   return read(reader, request, partsInProgress, catalog.get());
                                 } catch (const ObjectStoreError& error) {
                                   qCWarning(AppLogger::persistence()) << "[SetList] fetch failed:" << error.what();
                                   return error.message();
                                 }
                               }),
             [this](std::variant<Read, QString> result) {
               if (Read* read = std::get_if<Read>(&result)) return apply(std::move(*read));
               fail(std::get<QString>(result));
             });
}

CollectionSetListModel::Read CollectionSetListModel::read(ManagedObjectContext& context, const FetchRequest& request,
                                                          bool partsInProgress, const RebrickableCatalog* catalog) {
  // Each set's checklist lines, read from the catalog once per read.
  QHash<QString, std::optional<ChecklistLines>> lines;
  const LinesOf linesOf = [&lines, catalog](const QString& setNumber) -> const ChecklistLines* {
    if (!catalog) return nullptr;
    auto found = lines.find(setNumber);
    if (found == lines.end()) {
      std::optional<ChecklistLines> read;
      try {
        read = checklistLines(*catalog, setNumber);
      } catch (const CatalogError& error) {
        qCWarning(AppLogger::persistence()) << "[SetList] checklist lines unread:" << error.description();
      }
      found = lines.insert(setNumber, std::move(read));
    }
    return found->has_value() ? &**found : nullptr;
  };
  // The copies a page of ids at a time, the ids taken in one read: a whole collection of copies
  // as objects at once would cost hundreds of megabytes. Only the shown ones are kept.
  const QList<ObjectID> ids = context.fetchObjectIDs(request);
  Read result;
  result.fetched.reserve(ids.size());
  QSet<QString> seen;
  HeldCopiesByKey heldCopies;
  QList<std::shared_ptr<BrickSet>> shown;
  // Held for the whole pass, so each catalog set is read from the store once.
  QList<ObjectPtr> held;
  QSet<ObjectID> heldIDs;
  constexpr qsizetype kPage = 2000;
  for (qsizetype first = 0; first < ids.size(); first += kPage) {
    const QList<ObjectID> pageIDs = ids.mid(first, kPage);
    QHash<ObjectID, std::shared_ptr<BrickSet>> byID;
    for (auto& copy : context.fetch<BrickSet>(
             FetchRequest(BrickSet::entityName(),
                          Predicate::fromFormat(QStringLiteral("SELF IN %@"),
                                                {QVariant(QVariantList(pageIDs.cbegin(), pageIDs.cend()))}))))
      byID.insert(copy->objectID(), std::move(copy));
    QList<std::shared_ptr<BrickSet>> copies;
    for (const ObjectID& id : pageIDs)  // in the request's order; a copy deleted meanwhile is gone
      if (auto copy = byID.value(id)) copies.append(std::move(copy));
    for (ObjectPtr& set : readCatalogSets(context, copies))
      if (!heldIDs.contains(set->objectID())) {
        heldIDs.insert(set->objectID());
        held.append(std::move(set));
      }
    for (const auto& copy : std::as_const(copies)) {
      result.fetched.append(copy->objectID());
      const std::shared_ptr<CatalogSet> set = copy->catalogSet();
      if (const std::optional<QString> number = set ? set->setNumber() : std::nullopt)
        result.ownedSetNumbers.insert(*number);
    }
    shown += displayedCopies(copies, partsInProgress, seen, linesOf, &heldCopies);
  }
  const SetExtras extras = shown.isEmpty() ? SetExtras() : readSetExtras(context, held);
  result.rows.reserve(shown.size());
  for (const auto& copy : shown) result.rows.append(rowOf(*copy, heldCopies.value(displayKey(*copy)), extras));
  return result;
}

// One step on the main thread: a new list of copies resets the table, the same copies
// only redraw.
void CollectionSetListModel::apply(Read read) {
  loaded_ = true;
  loadFailure_.reset();
  fetched_ = std::move(read.fetched);
  if (list_) list_->setOwnedSetNumbers(read.ownedSetNumbers);
  const auto sameCopy = [](const CollectionSetRow& a, const CollectionSetRow& b) { return a.id == b.id; };
  if (!std::equal(read.rows.cbegin(), read.rows.cend(), rows_.cbegin(), rows_.cend(), sameCopy)) {
    beginResetModel();
    rows_.swap(read.rows);
    endResetModel();
  } else if (!rows_.isEmpty()) {
    // Redrawing the shown rows costs less than comparing every value of tens of thousands.
    rows_.swap(read.rows);
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
  }
  releaseInBackground(std::move(read));  // the rows it replaced, or its own when nothing changed
  emit displayedSetsChanged();
}

// Old rows would pass for the collection as it is now, so the list empties and says why. The owned
// set numbers stay as they were: an unread collection is not an empty one.
void CollectionSetListModel::fail(const QString& message) {
  loaded_ = true;
  loadFailure_ = message;
  fetched_.clear();
  if (!rows_.isEmpty()) {
    beginResetModel();
    rows_.clear();
    endResetModel();
  }
  emit displayedSetsChanged();
}

QList<ObjectID> CollectionSetListModel::displayedSets() const {
  QList<ObjectID> ids;
  ids.reserve(rows_.size());
  for (const CollectionSetRow& row : rows_) ids.append(row.id);
  return ids;
}

int CollectionSetListModel::row(const ObjectID& id) const {
  const auto found =
      std::find_if(rows_.cbegin(), rows_.cend(), [&id](const CollectionSetRow& row) { return row.id == id; });
  return found == rows_.cend() ? -1 : int(found - rows_.cbegin());
}

int CollectionSetListModel::rowOfSet(const QString& setNumber) const {
  const auto found = std::find_if(rows_.cbegin(), rows_.cend(),
                                  [&setNumber](const CollectionSetRow& row) { return row.setNumber == setNumber; });
  return found == rows_.cend() ? -1 : int(found - rows_.cbegin());
}

QList<std::shared_ptr<BrickSet>> CollectionSetListModel::displayedCopies(const QList<std::shared_ptr<BrickSet>>& copies,
                                                                         bool partsInProgress, const LinesOf& linesOf) {
  QSet<QString> seen;
  return displayedCopies(copies, partsInProgress, seen, linesOf);
}

QList<std::shared_ptr<BrickSet>> CollectionSetListModel::displayedCopies(const QList<std::shared_ptr<BrickSet>>& copies,
                                                                         bool partsInProgress, QSet<QString>& seen,
                                                                         const LinesOf& linesOf,
                                                                         HeldCopiesByKey* held) {
  QList<std::shared_ptr<BrickSet>> shown;
  for (const auto& copy : copies) {
    const QString key = displayKey(*copy);
    if (!held && seen.contains(key)) continue;
    // Tested before the number counts as seen: a complete copy must not hide an incomplete one.
    if (partsInProgress) {
      const std::optional<QString> number = copy->setNumber();
      if (hasCompleteChecklist(*copy, linesOf && number ? linesOf(*number) : nullptr)) continue;
    }
    if (held) {
      HeldCopies& tally = (*held)[key];
      ++tally.count;
      tally.anyFavorite = tally.anyFavorite || copy->isFavorite();
      if (seen.contains(key)) continue;
    }
    seen.insert(key);
    shown.append(copy);
  }
  return shown;
}

bool CollectionSetListModel::hasCompleteChecklist(const BrickSet& copy, const ChecklistLines* lines) {
  return checklistCompletion(copy, lines).isComplete();
}

std::optional<ObjectID> CollectionSetListModel::singleSearchMatch() const {
  if (rows_.size() != 1 || !list_ || list_->searchText().isEmpty()) return std::nullopt;
  return rows_.first().id;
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
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CollectionSetListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const CollectionSetRow* row = setRow(index.row());
  if (!row) return {};
  const auto optionalText = [](const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); };
  const std::optional<QString>& condition = row->overallCondition;
  const std::optional<OverallCondition> knownCondition =
      condition ? readCase<OverallCondition>(*condition) : std::nullopt;
  switch (role) {
    case ObjectIDRole: return QVariant::fromValue(row->id);
    case ImageURLRole: return optionalText(row->imageURL);
    case IsFavoriteRole: return row->isFavorite;
    case ConditionRole: return knownCondition ? QVariant(rawValue(*knownCondition)) : QVariant();
    case SetNumRole: return optionalText(row->setNumber);
    case PriceAmountRole: return row->price ? QVariant(row->price->toString()) : QVariant();
    case PriceCurrencyRole: return optionalText(row->priceCurrency);
    case PriceConditionRole:
      return row->price && row->priceCondition ? QVariant(rawValue(*row->priceCondition)) : QVariant();
    case CopyCountRole: return row->copyCount;
    case YearRole: return qint64(row->year);
    case PieceCountRole: return qint64(row->pieceCount);
    case Qt::ToolTipRole: {
      if (index.column() != ValueColumn || row->price || !row->setNumber || !priceNote_) return {};
      const std::optional<QString> note = priceNote_(*row->setNumber);
      return note ? QVariant(*note) : QVariant();
    }
    case Qt::DisplayRole: break;
    default: return {};
  }
  switch (index.column()) {
    case SetNumberColumn: return row->setNumber ? SetNumberNormalizer::displayNumber(*row->setNumber) : QString();
    case NameColumn: return row->hasCatalogSet ? row->name.value_or(row->setNumber.value_or(QString())) : QString();
    case ThemeColumn: return row->themeName.value_or(SetListViewModel::unknownThemeName());
    case YearColumn: return formatSetYear(row->year);
    case PiecesColumn: return formatPieceCount(row->pieceCount);
    case ConditionColumn: return overallConditionName(readCase<OverallCondition>(condition.value_or(QString())));
    case ValueColumn: return valueText(*row);
    case AddedColumn: return formatOptionalDate(row->dateAdded);
    default: return {};
  }
}

}  // namespace pellworth
