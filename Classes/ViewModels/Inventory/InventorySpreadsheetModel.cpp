/*
 * Loads copies into plain row values on a worker, then filters, sorts and totals them into what a
 * table view shows. all_ holds what the last successful read brought, and shown_ the arranged part
 * of it with its totals. Store changes go through reload, which replaces both; a change of search
 * text, dates, status or order goes through arrangementChanged, which rebuilds only shown_ from
 * all_. Both paths end in show, which swaps shown_ inside a model reset. arrangement_ links them:
 * it tells a landing read whether the arrangement it was made with is still current.
 */
#include "ViewModels/Inventory/InventorySpreadsheetModel.h"

#include "AppLogger.h"
#include "CollectionEnums.h"
#include "CurrencyFormatter.h"
#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "SetNumberNormalizer.h"
#include "UserDefaults.h"

#include <QHash>
#include <QLocale>

#include <utility>

namespace pellworth {

namespace {

const QString kPlaceholder = QStringLiteral("-");
const QString kBuiltPlaceholder = QStringLiteral("\u2014");

// Trashed copies are left out by the request itself, and rowOf carries no trash flag, so nothing
// after the read filters on it.
FetchRequest activeCopies() {
  return FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == NO")),
                      {SortDescriptor{QStringLiteral("catalogSet.setNumber"), true}});
}

// Plain values taken from a catalog set, so that building a row needs no further look at the set
// object.
struct SetFacts {
  QString number;
  QString name;
  int year = 0;
};

// The catalog sets of the collection by object id, read in one request instead of one per copy.
QHash<ObjectID, SetFacts> catalogSetFacts(ManagedObjectContext& context) {
  QHash<ObjectID, SetFacts> facts;
  for (const auto& set : context.fetch<CatalogSet>(FetchRequest(CatalogSet::entityName()))) {
    facts.insert(set->objectID(), {set->setNumber().value_or(QString()), set->name().value_or(QString()), set->year()});
  }
  return facts;
}

// Copies each value out of the stored object, so the row can leave the worker that read it without
// the object. A copy whose set is absent from the map keeps the row's default number, name and
// year.
SpreadsheetRow rowOf(const BrickSet& copy, const QHash<ObjectID, SetFacts>& sets) {
  SpreadsheetRow row;
  row.id = copy.objectID();
  // The relationship is read as an object id, which is the key of the map, rather than as a loaded
  // set.
  const QVariant set = copy.value(QStringLiteral("catalogSet"));
  if (set.isValid()) {
    const auto found = sets.constFind(set.value<ObjectID>());
    if (found != sets.cend()) {
      row.setNumber = found->number;
      row.name = found->name;
      row.year = found->year;
    }
  }
  row.overallCondition = copy.overallCondition();
  row.builtStatus = copy.builtStatus();
  row.pricePaid = copy.pricePaid();
  row.priceCurrency = copy.priceCurrency();
  row.acquisitionDate = copy.acquisitionDate();
  row.isDisposed = copy.isDisposed();
  row.disposalType = copy.disposalType();
  row.disposalPrice = copy.disposalPrice();
  row.disposalCurrency = copy.disposalCurrency();
  row.disposalDate = copy.disposalDate();
  row.dateAdded = copy.dateAdded();
  return row;
}

QString shortDate(const std::optional<QDateTime>& date) { return date ? formatShortDate(*date) : kPlaceholder; }

// The order of the checks decides what is shown: a disposed copy with both a price and a type
// shows the price alone, one with only a type shows the type's name, and one with neither a price
// nor a readable type shows the general "disposed" text.
QString disposalText(const SpreadsheetRow& row) {
  if (!row.isDisposed) return kPlaceholder;
  if (row.disposalPrice) return CurrencyFormatter::format(row.disposalPrice, row.disposalCurrency);
  const auto type = readCase<DisposalType>(row.disposalType.value_or(QString()));
  return type ? displayName(*type) : localized(QStringLiteral("inventory.disposed.yes"));
}

// Shared by cellText and PlaceholderRole, so for the columns handled here the text and the flag
// follow the same test. A condition text that readCase does not recognise counts as missing, just
// like no text.
bool isPlaceholder(const SpreadsheetRow& row, int column) {
  switch (column) {
    case InventorySpreadsheetModel::ConditionColumn:
      return !readCase<OverallCondition>(row.overallCondition.value_or(QString()));
    case InventorySpreadsheetModel::PaidColumn: return !row.pricePaid;
    case InventorySpreadsheetModel::AcquiredColumn: return !row.acquisitionDate;
    case InventorySpreadsheetModel::DisposedColumn: return !row.isDisposed;
    case InventorySpreadsheetModel::DisposedDateColumn: return !row.disposalDate;
    default: return false;
  }
}

QString cellText(const SpreadsheetRow& row, int column) {
  // This check has to come first: the condition case below dereferences its result without testing
  // it, and relies on unreadable conditions having returned here.
  if (isPlaceholder(row, column)) return kPlaceholder;
  switch (column) {
    case InventorySpreadsheetModel::SetNumberColumn: return SetNumberNormalizer::displayNumber(row.setNumber);
    case InventorySpreadsheetModel::NameColumn: return row.name;
    case InventorySpreadsheetModel::YearColumn: return formatSetYear(row.year);
    case InventorySpreadsheetModel::ConditionColumn: {
      const auto condition = readCase<OverallCondition>(row.overallCondition.value_or(QString()));
      return displayName(*condition);
    }
    case InventorySpreadsheetModel::BuiltColumn: {
      const auto built = readCase<BuiltStatus>(row.builtStatus.value_or(QString()));
      return built ? displayName(*built) : kBuiltPlaceholder;
    }
    case InventorySpreadsheetModel::PaidColumn: return CurrencyFormatter::format(row.pricePaid, row.priceCurrency);
    case InventorySpreadsheetModel::AcquiredColumn: return shortDate(row.acquisitionDate);
    case InventorySpreadsheetModel::DisposedColumn: return disposalText(row);
    case InventorySpreadsheetModel::DisposedDateColumn: return shortDate(row.disposalDate);
    case InventorySpreadsheetModel::AddedColumn:
      return formatShortDate(row.dateAdded.value_or(QDateTime::currentDateTime()));
    default: return {};
  }
}

}  // namespace

// The status filter is taken from the defaults before the first reload, because reload copies
// filters_ at once and would otherwise read with the wrong status.
InventorySpreadsheetModel::InventorySpreadsheetModel(ManagedObjectContext& context, UserDefaults& defaults,
                                                     QObject* parent)
    : QAbstractTableModel(parent), context_(context), defaults_(defaults) {
  filters_.status = statusFilter();
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &InventorySpreadsheetModel::storeChanged);
  connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
    // Other keys are ignored, and so is a write that leaves the status as it was, which would
    // otherwise reset the table for nothing.
    if (key != AppSettingsKeys::kInventoryStatusFilter || statusFilter() == filters_.status) return;
    filters_.status = statusFilter();
    arrangementChanged();
  });
  reload();
}

// Reads the stored value on each call, so it can already differ from filters_.status while a
// change is being reported; the valueChanged handler relies on that difference. With nothing
// stored, all copies are shown.
QString InventorySpreadsheetModel::statusFilter() const {
  return defaults_.get<QString>(AppSettingsKeys::kInventoryStatusFilter).value_or(InventoryStatus::kAll);
}

// Uses only its own members and the list passed in, never the model, which lets the worker and the
// main thread both call it. Filtering comes first, so that the sort and the totals cover just the
// rows that pass.
InventorySpreadsheetModel::Arranged InventorySpreadsheetModel::Arrangement::of(const QList<SpreadsheetRow>& all) const {
  Arranged arranged;
  arranged.rows = filters.apply(all);
  sortSpreadsheetRows(arranged.rows, column, ascending);
  // The flag picks which amounts are summed: false for what was paid, true for what the copies
  // sold for.
  arranged.paid = CurrencyTotals::of(arranged.rows, false);
  arranged.sold = CurrencyTotals::of(arranged.rows, true);
  return arranged;
}

// Has a worker part, which reads and arranges, and a landing part, which installs the result in
// the model. The worker gets the arrangement by value and the landing part gets the counter as it
// stood at the start. For example, a read starts at 4 and the search text changes meanwhile,
// making it 5: the landing sees 4 against 5, drops the prepared rows and arranges the new all_
// with the current filters.
void InventorySpreadsheetModel::reload() {
  // A snapshot: the worker must not touch filters_ or the sort members, which the main thread may
  // change while it reads.
  const Arrangement arrangement{filters_, sortColumn_, sortAscending_};
  reads_.run(withWorkerContext(context_,
                               [arrangement](ManagedObjectContext& reader) -> std::optional<Read> {
                                 Read read;
                                 try {
                                   // The sets are read before the copies because rowOf looks each
                                   // copy's set up in this map.
                                   const QHash<ObjectID, SetFacts> sets = catalogSetFacts(reader);
                                   const auto copies = reader.fetch<BrickSet>(activeCopies());
                                   read.all.reserve(copies.size());
                                   for (const auto& copy : copies) read.all.append(rowOf(*copy, sets));
                                 } catch (const ObjectStoreError& error) {
                                   qCWarning(AppLogger::persistence())
                                       << "[Inventory] copies could not be read:" << error.message();
                                   // An empty optional means failure, which is different from a
                                   // successful read that found no copies; the latter does empty
                                   // the table.
                                   return std::nullopt;
                                 }
                                 read.shown = arrangement.of(read.all);
                                 return read;
                               }),
             [this, arrangedAt = arrangement_](std::optional<Read> read) {
               // A failed read keeps the rows shown rather than showing an empty collection.
               if (!read) return refilter();
               // all_ is replaced before the counter is compared, since refilter arranges whatever
               // all_ holds at that moment.
               releaseInBackground(std::exchange(all_, std::move(read->all)));
               // Filters or order changed while the rows were read: arranged again here.
               if (arrangedAt != arrangement_) return refilter();
               show(std::move(read->shown));
             });
}

// Changes to catalog sets count as well as changes to copies, because the rows hold their own copy
// of the set's number, name and year and would go stale. However many ids match, one reload is
// started.
void InventorySpreadsheetModel::storeChanged(const ObjectChanges& changes) {
  const auto touchesCopies = [](const QList<ObjectID>& ids) {
    return std::any_of(ids.cbegin(), ids.cend(), [](const ObjectID& id) {
      return id.entityName() == BrickSet::entityName() || id.entityName() == CatalogSet::entityName();
    });
  };
  if (touchesCopies(changes.inserted) || touchesCopies(changes.updated) || touchesCopies(changes.deleted)) reload();
}

// Arranges the rows already held, without going to the store. Before the first read has landed
// all_ is empty, so the result is empty too.
void InventorySpreadsheetModel::refilter() { show(Arrangement{filters_, sortColumn_, sortAscending_}.of(all_)); }

// The swap has to sit between the begin and end calls, so that views drop their indexes before the
// rows change. rowsChanged comes after the reset, when the counts and totals already describe the
// new rows.
void InventorySpreadsheetModel::show(Arranged arranged) {
  beginResetModel();
  Arranged replaced = std::exchange(shown_, std::move(arranged));
  endResetModel();
  emit rowsChanged();
  releaseInBackground(std::move(replaced.rows));
}

void InventorySpreadsheetModel::arrangementChanged() {
  // Raised for each change, so a read that is still under way finds a different number when it
  // lands. The numbers are only compared for equality.
  ++arrangement_;
  refilter();
}

// The comparison matters because each new arrangement resets the model, and a reset makes attached
// views lose their selection and current cell.
void InventorySpreadsheetModel::setSearchText(const QString& text) {
  if (text == filters_.searchText) return;
  filters_.searchText = text;
  arrangementChanged();
}

// Both ends are set before the one rearrangement, so the table is never arranged with a new start
// and an old end.
void InventorySpreadsheetModel::setDateRange(const std::optional<QDate>& from, const std::optional<QDate>& to) {
  if (from == filters_.from && to == filters_.to) return;
  filters_.from = from;
  filters_.to = to;
  arrangementChanged();
}

// clickHeader and sort both end here, so repeating the current order costs nothing whichever way
// it arrives.
void InventorySpreadsheetModel::setSortOrder(SpreadsheetSortColumn column, bool ascending) {
  if (column == sortColumn_ && ascending == sortAscending_) return;
  sortColumn_ = column;
  sortAscending_ = ascending;
  arrangementChanged();
}

// Maps by name, so the two enums need not share an order. A column added to Column needs a case
// here, or its header will not sort; callers take the empty result as "leave the order alone".
std::optional<SpreadsheetSortColumn> InventorySpreadsheetModel::sortColumnFor(int column) {
  switch (column) {
    case SetNumberColumn: return SpreadsheetSortColumn::setNumber;
    case NameColumn: return SpreadsheetSortColumn::name;
    case YearColumn: return SpreadsheetSortColumn::year;
    case ConditionColumn: return SpreadsheetSortColumn::condition;
    case BuiltColumn: return SpreadsheetSortColumn::built;
    case PaidColumn: return SpreadsheetSortColumn::paid;
    case AcquiredColumn: return SpreadsheetSortColumn::acquired;
    case DisposedColumn: return SpreadsheetSortColumn::disposed;
    case DisposedDateColumn: return SpreadsheetSortColumn::disposedDate;
    case AddedColumn: return SpreadsheetSortColumn::added;
    default: return std::nullopt;
  }
}

void InventorySpreadsheetModel::clickHeader(int column) {
  const auto sortColumn = sortColumnFor(column);
  if (!sortColumn) return;
  // Starting from set number ascending, a click on the year gives year ascending, and a second
  // click on it gives year descending.
  setSortOrder(*sortColumn, *sortColumn == sortColumn_ ? !sortAscending_ : true);
}

// Qt's entry point for sorting, which sets the direction outright where clickHeader flips it. A
// column of -1, which Qt uses for "no sorting", maps to nothing and keeps the current order.
void InventorySpreadsheetModel::sort(int column, Qt::SortOrder order) {
  if (const auto sortColumn = sortColumnFor(column)) setSortOrder(*sortColumn, order == Qt::AscendingOrder);
}

int InventorySpreadsheetModel::inStockCount() const {
  return int(std::count_if(shown_.rows.cbegin(), shown_.rows.cend(),
                           [](const SpreadsheetRow& row) { return !row.isDisposed; }));
}

// Derived from the other count, so the two add up to the rows shown: 10 rows with 7 in stock leave
// 3 disposed.
int InventorySpreadsheetModel::disposedCount() const { return int(shown_.rows.size()) - inStockCount(); }

int InventorySpreadsheetModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children; the column count follows
  // the same rule.
  return parent.isValid() ? 0 : int(shown_.rows.size());
}

int InventorySpreadsheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant InventorySpreadsheetModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the current list because an index kept from before a reset can
  // point past the end of a shorter one.
  if (!index.isValid() || index.row() >= shown_.rows.size()) return {};
  const SpreadsheetRow& row = shown_.rows[index.row()];
  switch (role) {
    case Qt::DisplayRole: return cellText(row, index.column());
    case ConditionRole:
      // Gives the stored text, not the translated name in the cell, so a caller can compare it in
      // any language. The placeholder test also guards the dereference.
      return index.column() == ConditionColumn && !isPlaceholder(row, ConditionColumn) ? QVariant(*row.overallCondition)
                                                                                       : QVariant();
    case PlaceholderRole: return isPlaceholder(row, index.column());
    // Matches the point in disposalText where a disposed copy has no price and the text comes from
    // its type instead.
    case DisposalTypeRole: return index.column() == DisposedColumn && row.isDisposed && !row.disposalPrice;
    default: return {};
  }
}

QVariant InventorySpreadsheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The column number is the position in this list, so the keys must stay in the order of Column.
  static const char* const keys[ColumnCount] = {
      "table.column.setNumber",    "table.column.name", "table.column.year",     "table.column.condition",
      "table.column.built",        "table.column.paid", "table.column.acquired", "table.column.disposed",
      "table.column.disposedDate", "table.column.added"};
  return section >= 0 && section < ColumnCount ? localized(QLatin1String(keys[section])) : QVariant();
}

}  // namespace pellworth
