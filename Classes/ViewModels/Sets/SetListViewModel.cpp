/*
 * Holds the state behind the set lists: search text, filters, saved sort choices, theme names and
 * the loaded catalog rows. For owned copies it only builds a fetch request; catalog rows it loads
 * itself on a worker, through one slot in which a newer load supersedes the one before. A worker
 * gets copies of what it needs and returns a result that is then published into the fields, with
 * signals for what changed. A smart collection's order, while set, takes the place of both saved
 * sort choices without overwriting them, until a different order is picked.
 */
#include "ViewModels/Sets/SetListViewModel.h"

#include "Model/AppSettingsKeys.h"
#include "Model/CachedPriceGuide.h"
#include "SearchTokenizer.h"
#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"
#include "SetNumberNormalizer.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/ChangeTracking.h"
#include "ViewModels/Shell/ShellStore.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace pellworth {

namespace {

using SortColumn = SetListViewModel::SortColumn;
using SortOrder = SetListViewModel::SortOrder;
using Comparator = SetListViewModel::KeyPathComparator;
using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

SortOrder direction(bool ascending) { return ascending ? SortOrder::forward : SortOrder::reverse; }

// Key paths of the owned-copy comparators and sort descriptors, by column.
const QList<std::pair<SortColumn, QString>>& collectionKeyPaths() {
  // SortColumn::value has no entry, so its lookup gives none. Code that dereferences a lookup must
  // replace that column first, as makeCollectionSortOrder and collectionSortDescriptors do with
  // the name.
  static const QList<std::pair<SortColumn, QString>> paths{
      {SortColumn::name, QStringLiteral("catalogSet.name")},
      {SortColumn::setNumber, QStringLiteral("catalogSet.setNumber")},
      {SortColumn::year, QStringLiteral("catalogSet.year")},
      {SortColumn::pieces, QStringLiteral("catalogSet.pieceCount")},
      {SortColumn::dateAdded, QStringLiteral("dateAdded")},
      {SortColumn::condition, QStringLiteral("overallCondition")},
  };
  return paths;
}

const QList<std::pair<SortColumn, QString>>& catalogKeyPaths() {
  // Only these four columns can be looked up; makeCatalogSortOrder handles the remaining ones
  // before its dereference. The paths are also the strings compareBy tests, so both must change
  // together.
  static const QList<std::pair<SortColumn, QString>> paths{
      {SortColumn::name, QStringLiteral("name")},
      {SortColumn::setNumber, QStringLiteral("setNum")},
      {SortColumn::year, QStringLiteral("year")},
      {SortColumn::pieces, QStringLiteral("numParts")},
  };
  return paths;
}

std::optional<QString> keyPathOf(const QList<std::pair<SortColumn, QString>>& paths, SortColumn column) {
  for (const auto& [c, path] : paths) {
    if (c == column) return path;
  }
  return std::nullopt;
}

// The reverse lookup: "numParts" in reverse order gives {pieces, false}. A path outside the table
// reads as name ascending, whatever the comparator's direction.
SetListViewModel::SortState stateOf(const QList<std::pair<SortColumn, QString>>& paths, const Comparator& comparator) {
  for (const auto& [column, path] : paths) {
    if (path == comparator.keyPath) return {column, comparator.order == SortOrder::forward};
  }
  return {SortColumn::name, true};
}

// Text that names no known column falls back just as a missing preference does.
SortColumn readColumn(const UserDefaults& defaults, const QString& key, SortColumn fallback) {
  const std::optional<QString> text = defaults.get<QString>(key);
  return text ? fromRawValue<SortColumn>(*text).value_or(fallback) : fallback;
}

// The locale's collation; without a configured locale (C/POSIX, which Qt collates by code point)
// the root collation, so digit runs and case are still handled.
QCollator standardCollator() {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  QCollator collator(locale);
  // Numeric mode compares digit runs by value, so "75-1" comes before "100-1"; plain text order
  // would put the 1 before the 7.
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

// Gives a negative, zero or positive result for ascending order. An unknown key path gives 0, a
// tie, so the next comparator in the list decides.
int compareBy(const CatalogSetResult& a, const CatalogSetResult& b, const QString& keyPath, const QCollator& collator) {
  if (keyPath == QLatin1String("name")) return collator.compare(a.name, b.name);
  if (keyPath == QLatin1String("setNum")) return collator.compare(a.setNum, b.setNum);
  if (keyPath == QLatin1String("year")) return (a.year > b.year) - (a.year < b.year);
  if (keyPath == QLatin1String("numParts")) return (a.numParts > b.numParts) - (a.numParts < b.numParts);
  return 0;
}

// The exact set-number match of a single-word, non-year search, fetched when the search did not
// return it; none otherwise. The year rule is the search's own, so a year is never a set number
// here and one text gives one answer.
std::optional<QString> putExactMatchFirst(QList<CatalogSetResult>& rows, const QString& searchText,
                                          const RebrickableCatalog& catalog) {
  const QString trimmed = searchText.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QList<SearchTokenizer::Token> tokens = SearchTokenizer::tokenize(trimmed);
  const RebrickableCatalog::SetsFTSQuery search = RebrickableCatalog::setsFTSQuery(trimmed);
  if (tokens.size() != 1 || (!search.years.isEmpty() && !search.matchText)) return std::nullopt;
  // The typed text is normalized before the comparison, so it is matched in the form
  // SetNumberNormalizer gives it, with case ignored.
  const QString number = SetNumberNormalizer::normalize(trimmed);
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const CatalogSetResult& row) {
    return row.setNum.compare(number, Qt::CaseInsensitive) == 0;
  });
  if (at == rows.end()) {
    const std::optional<CatalogSetResult> exact = catalog.setByNumber(number);
    if (!exact) return std::nullopt;
    // The row is added on top of what the search returned, so a list already cut to its limit ends
    // up one row longer.
    rows.prepend(*exact);
    return exact->setNum;
  }
  // The rotation moves the match to the front and keeps the others in order: A, B, C, D with C
  // matched becomes C, A, B, D.
  std::rotate(rows.begin(), at, at + 1);
  return rows.first().setNum;
}

// Sorts by `order`, the exact match kept first whatever the column.
void sortKeepingExactFirst(QList<CatalogSetResult>& rows, const SetListViewModel::ComparatorList& order,
                           const std::optional<QString>& exact) {
  SetListViewModel::sortCatalogRows(rows, order);
  if (!exact) return;
  // Sorting moved the rows, so the match is looked up again by its number. When it is not among
  // them, the sorted order stands.
  const auto at =
      std::find_if(rows.begin(), rows.end(), [&](const CatalogSetResult& row) { return row.setNum == *exact; });
  if (at != rows.end()) std::rotate(rows.begin(), at, at + 1);
}

// Apostrophes count for nothing in the name, typed or not.
bool containsLowered(const CatalogSetResult& row, const QString& query, bool withYear) {
  // `query` must already be lower case, as only the row's side is lowered here. The year is
  // matched as text, so "199" finds 1990 to 1999.
  return SearchTokenizer::withoutApostrophes(row.name.toLower()).contains(SearchTokenizer::withoutApostrophes(query)) ||
         row.setNum.toLower().contains(query) ||
         (withYear && QString::number(row.year).contains(query));
}

}  // namespace

// What a worker hands to publish. `moreThan` is set only when rows were cut at the limit, and
// `themeNames` holds only ids that the cache lacked when the load started.
struct SetListViewModel::LoadResult {
  bool hasCatalog = true;
  QList<CatalogSetResult> rows;
  std::optional<QString> exactMatch;
  bool searchOrder = false;
  std::optional<int> moreThan;
  QHash<int, QString> themeNames;
};

SetListViewModel::SetListViewModel(CatalogSource catalog, UserDefaults& defaults, ManagedObjectContext* viewContext,
                                   QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)), defaults_(defaults), viewContext_(viewContext) {
  // Without saved preferences the collection starts by name ascending and the catalog by year,
  // newest first.
  collectionSortColumn_ = readColumn(defaults_, AppSettingsKeys::kCollectionSortColumn, SortColumn::name);
  collectionSortAscending_ = defaults_.get<bool>(AppSettingsKeys::kCollectionSortAscending).value_or(true);
  catalogSortColumn_ = readColumn(defaults_, AppSettingsKeys::kCatalogSortColumn, SortColumn::year);
  catalogSortAscending_ = defaults_.get<bool>(AppSettingsKeys::kCatalogSortAscending).value_or(false);
  isGridView_ = defaults_.get<bool>(AppSettingsKeys::kCollectionIsGridView).value_or(false);
  // Runs after the saved fields are read, since the comparators are built from them. A saved
  // column without a comparator of its own is replaced on the way: dateAdded for the catalog
  // builds year in reverse, which reads back as {year, false} and is saved as such.
  setCollectionSortOrder(makeCollectionSortOrder());
  setCatalogSortOrder(makeCatalogSortOrder());
}

SetListViewModel::~SetListViewModel() = default;

// The source is asked on each call, and the result may be null. A caller that holds the returned
// pointer keeps the catalog alive for as long as it works with it.
std::shared_ptr<RebrickableCatalog> SetListViewModel::catalog() const { return catalog_ ? catalog_() : nullptr; }

// ---- plain fields ----

void SetListViewModel::setSearchText(const QString& text) {
  // This setter and the filter setters below only store and signal. None of them starts a load, so
  // catalog rows stay as they are until a load function is called.
  if (assignIfChanged(searchText_, text)) emit searchTextChanged();
}

void SetListViewModel::setSearchFocusTrigger(bool value) {
  if (assignIfChanged(searchFocusTrigger_, value)) emit searchFocusTriggerChanged();
}

void SetListViewModel::setCollectionSortColumn(SortColumn column) {
  // The preference is written even when the field already has the value; the signal goes out only
  // on a change. The other saved settings below work the same way.
  defaults_.set(AppSettingsKeys::kCollectionSortColumn, rawValue(column));
  if (assignIfChanged(collectionSortColumn_, column)) emit collectionSortColumnChanged();
}

void SetListViewModel::setCollectionSortAscending(bool ascending) {
  defaults_.set(AppSettingsKeys::kCollectionSortAscending, ascending);
  if (assignIfChanged(collectionSortAscending_, ascending)) emit collectionSortAscendingChanged();
}

void SetListViewModel::setCatalogSortColumn(SortColumn column) {
  defaults_.set(AppSettingsKeys::kCatalogSortColumn, rawValue(column));
  if (assignIfChanged(catalogSortColumn_, column)) emit catalogSortColumnChanged();
}

void SetListViewModel::setCatalogSortAscending(bool ascending) {
  defaults_.set(AppSettingsKeys::kCatalogSortAscending, ascending);
  if (assignIfChanged(catalogSortAscending_, ascending)) emit catalogSortAscendingChanged();
}

void SetListViewModel::setGridView(bool grid) {
  defaults_.set(AppSettingsKeys::kCollectionIsGridView, grid);
  if (assignIfChanged(isGridView_, grid)) emit isGridViewChanged();
}

void SetListViewModel::setFilterTheme(const std::optional<QString>& theme) {
  if (assignIfChanged(filterTheme_, theme)) emit filterThemeChanged();
}

void SetListViewModel::setFilterYear(const std::optional<qint16>& year) {
  if (assignIfChanged(filterYear_, year)) emit filterYearChanged();
}

void SetListViewModel::setFilterCondition(const std::optional<OverallCondition>& condition) {
  if (assignIfChanged(filterCondition_, condition)) emit filterConditionChanged();
}

void SetListViewModel::setLoadingCatalog(bool loading) {
  if (assignIfChanged(isLoadingCatalog_, loading)) emit isLoadingCatalogChanged();
}

void SetListViewModel::setCatalogResults(const QList<CatalogSetResult>& rows) {
  if (assignIfChanged(catalogResults_, rows)) emit catalogResultsChanged();
}

void SetListViewModel::setCurrentCatalogThemeID(const std::optional<int>& themeID) {
  if (assignIfChanged(currentCatalogThemeID_, themeID)) emit currentCatalogThemeIDChanged();
}

void SetListViewModel::setOwnedSetNumbers(const QSet<QString>& numbers) {
  if (assignIfChanged(ownedSetNumbers_, numbers)) emit ownedSetNumbersChanged();
}

std::optional<quint64> SetListViewModel::catalogSearchTask() const { return catalogSearchTask_; }

// ---- sort orders ----

void SetListViewModel::setCollectionSortOrder(const ComparatorList& order) {
  // The whole list is kept, tie-breakers included, but only its first comparator is translated
  // into the saved column and direction. An empty list is stored and leaves the saved choice
  // alone.
  if (assignIfChanged(collectionSortOrder_, order)) emit collectionSortOrderChanged();
  if (order.isEmpty()) return;
  const SortState state = collectionSortState(order.first());
  // The order in force asked again (the list applying it): nothing was picked.
  if (smartCollectionOrder_ && state == collectionOrderInForce()) return;
  // Picking another order ends the smart collection's. If the pick equals the saved choice there
  // is nothing to save, yet listeners must still hear that the smart order is gone. Otherwise that
  // signal waits until column and direction are set, so listeners read the new choice.
  const bool leftSmartOrder = leaveSmartCollectionOrder();
  if (state.column == collectionSortColumn_ && state.ascending == collectionSortAscending_) {
    if (leftSmartOrder) emit smartCollectionOrderChanged();
    return;
  }
  setCollectionSortColumn(state.column);
  setCollectionSortAscending(state.ascending);
  if (leftSmartOrder) emit smartCollectionOrderChanged();
}

bool SetListViewModel::leaveSmartCollectionOrder() {
  if (!smartCollectionOrder_) return false;
  smartCollectionOrder_.reset();
  return true;
}

// Passing none returns to the saved choices. The comparator lists are assigned directly, not
// through their setters, which would take the change for a pick, end the smart order and save it.
void SetListViewModel::showSmartCollectionOrder(const std::optional<SortState>& order) {
  if (order == smartCollectionOrder_) return;
  // Must come before the two make calls, since both read the order in force from this field.
  smartCollectionOrder_ = order;
  if (assignIfChanged(collectionSortOrder_, makeCollectionSortOrder())) emit collectionSortOrderChanged();
  if (assignIfChanged(catalogSortOrder_, makeCatalogSortOrder())) {
    emit catalogSortOrderChanged();
    // Rows already loaded are put in the new order at once, without another catalog query. Sorting
    // a copy lets setCatalogResults compare it with the old rows and stay silent when nothing
    // moved.
    QList<CatalogSetResult> rows = catalogResults_;
    sortKeepingExactFirst(rows, catalogSortOrder_, catalogExactMatch_);
    setCatalogResults(rows);
  }
  emit smartCollectionOrderChanged();
}

// Any column text other than "year" or "dateAdded", and a missing one, means name; the direction
// is kept in each case.
SetListViewModel::SortState SetListViewModel::storedSmartCollectionOrder(const std::optional<QString>& column,
                                                                         bool ascending) {
  SortColumn sorted = SortColumn::name;
  if (column == QLatin1String("year")) sorted = SortColumn::year;
  if (column == QLatin1String("dateAdded")) sorted = SortColumn::dateAdded;
  return {sorted, ascending};
}

// The smart collection's order wins over the saved one as a whole, column and direction together.
SetListViewModel::SortState SetListViewModel::collectionOrderInForce() const {
  return smartCollectionOrder_.value_or(SortState{collectionSortColumn_, collectionSortAscending_});
}

SetListViewModel::SortState SetListViewModel::catalogOrderInForce() const {
  return smartCollectionOrder_.value_or(SortState{catalogSortColumn_, catalogSortAscending_});
}

void SetListViewModel::setCatalogSortOrder(const ComparatorList& order) {
  // A column picked while the rows show the search's order holds until the search is cleared.
  const bool leavesSearchOrder = showsCatalogSearchOrder_;
  // The flag is cleared before the signal below, because the header shows no sorted column while
  // it is set.
  if (leavesSearchOrder) {
    showsCatalogSearchOrder_ = false;
    columnPickedInSearch_ = true;
  }
  // The assignment stands first in the condition so that it runs in either case. Leaving the
  // search order signals even when the comparators are equal, since the header then has a sorted
  // column to show again.
  if (assignIfChanged(catalogSortOrder_, order) || leavesSearchOrder) emit catalogSortOrderChanged();
  if (order.isEmpty()) return;
  const SortState state = catalogSortState(order.first());
  // Whole lists are compared here, not states: a smart order by dateAdded appears in the catalog
  // as year in reverse, which reads back as {year, false} and would never equal the smart state.
  if (smartCollectionOrder_ && order == makeCatalogSortOrder()) return;
  const bool leftSmartOrder = leaveSmartCollectionOrder();
  if (leftSmartOrder) emit smartCollectionOrderChanged();
  const bool sameColumn = state.column == catalogSortColumn_ && state.ascending == catalogSortAscending_;
  // An unchanged choice needs no sorting only if the rows already follow it. After a search order
  // or a smart order they do not, so both cases go on.
  if (sameColumn && !leavesSearchOrder && !leftSmartOrder) return;
  setCatalogSortColumn(state.column);
  setCatalogSortAscending(state.ascending);
  QList<CatalogSetResult> rows = catalogResults_;
  sortKeepingExactFirst(rows, catalogSortOrder_, catalogExactMatch_);
  setCatalogResults(rows);
}

// Copies of the same year are ordered by name, forward in either direction: {year, false} gives
// year in reverse, then name forward. Value has no key path to compare, so the name stands in with
// the chosen direction.
SetListViewModel::ComparatorList SetListViewModel::makeCollectionSortOrder() const {
  const SortState state = collectionOrderInForce();
  const SortOrder order = direction(state.ascending);
  const QString name = QStringLiteral("catalogSet.name");
  switch (state.column) {
    case SortColumn::year: return {{QStringLiteral("catalogSet.year"), order}, {name, SortOrder::forward}};
    case SortColumn::value: return {{name, order}};
    default: return {{*keyPathOf(collectionKeyPaths(), state.column), order}};
  }
}

// As for the collection, name breaks ties within a year. The default case dereferences the lookup,
// so a new SortColumn needs either a catalog key path or a case of its own.
SetListViewModel::ComparatorList SetListViewModel::makeCatalogSortOrder() const {
  const SortState state = catalogOrderInForce();
  const SortOrder order = direction(state.ascending);
  const QString name = QStringLiteral("name");
  switch (state.column) {
    case SortColumn::year: return {{QStringLiteral("year"), order}, {name, SortOrder::forward}};
    case SortColumn::dateAdded:
    case SortColumn::condition:
    case SortColumn::value:
      // The catalog has no such column: newest first.
      return {{QStringLiteral("year"), SortOrder::reverse}};
    default: return {{*keyPathOf(catalogKeyPaths(), state.column), order}};
  }
}

SetListViewModel::SortState SetListViewModel::collectionSortState(const KeyPathComparator& comparator) {
  return stateOf(collectionKeyPaths(), comparator);
}

SetListViewModel::SortState SetListViewModel::catalogSortState(const KeyPathComparator& comparator) {
  return stateOf(catalogKeyPaths(), comparator);
}

// From year reverse, name forward, a click on year gives year forward, name forward. A click on
// name instead gives name forward, year reverse. With an empty order isFirst is false, so the
// second test never calls first() on an empty list.
SetListViewModel::ComparatorList SetListViewModel::sortOrderAfterHeaderClick(const ComparatorList& order,
                                                                             const QString& keyPath) {
  const bool isFirst = !order.isEmpty() && order.first().keyPath == keyPath;
  return sortOrderPuttingFirst(order, keyPath, !isFirst || order.first().order == SortOrder::reverse);
}

SetListViewModel::ComparatorList SetListViewModel::sortOrderPuttingFirst(const ComparatorList& order,
                                                                         const QString& keyPath, bool ascending) {
  // The column is moved, not added twice: its old comparator is dropped and the others follow in
  // their previous order as tie-breakers. Earlier picks therefore still order rows that the new
  // column leaves equal.
  ComparatorList result{{keyPath, direction(ascending)}};
  for (const KeyPathComparator& comparator : order) {
    if (comparator.keyPath != keyPath) result.append(comparator);
  }
  return result;
}

// Only the first comparator counts. A column that does not sort has no key path, and an empty
// optional never equals a string, so it cannot be chosen.
std::optional<std::pair<int, Qt::SortOrder>> SetListViewModel::sortIndicator(const ComparatorList& order,
                                                                             int columnCount,
                                                                             std::optional<QString> (*keyPathOf)(int)) {
  if (order.isEmpty()) return std::nullopt;
  for (int column = 0; column < columnCount; ++column) {
    if (keyPathOf(column) == order.first().keyPath) {
      return std::pair{column, order.first().order == SortOrder::forward ? Qt::AscendingOrder : Qt::DescendingOrder};
    }
  }
  return std::nullopt;
}

void SetListViewModel::sortCatalogRows(QList<CatalogSetResult>& rows, const ComparatorList& order) {
  if (order.isEmpty() || rows.size() < 2) return;
  // Built once per sort and local to the call, so a worker and the publishing code share no
  // collator.
  const QCollator collator = standardCollator();
  std::stable_sort(rows.begin(), rows.end(), [&](const CatalogSetResult& a, const CatalogSetResult& b) {
    for (const KeyPathComparator& comparator : order) {
      const int result = compareBy(a, b, comparator.keyPath, collator);
      // Reverse tests for result > 0 instead of negating the forward answer, so equal rows stay
      // equal as the sort requires. Rows that tie on every comparator keep their earlier order,
      // because the sort is stable.
      if (result != 0) return comparator.order == SortOrder::forward ? result < 0 : result > 0;
    }
    return false;
  });
}

// ---- theme names ----

QString SetListViewModel::themeName(int themeID) {
  // A first lookup changes the cache and emits a signal, so calling this from a handler of that
  // signal can run it again for another id. The fallback name is cached too: an id looked up
  // without a catalog or without a match is answered from the cache afterwards.
  if (const auto cached = themeNameCache_.constFind(themeID); cached != themeNameCache_.constEnd()) return *cached;
  const std::shared_ptr<RebrickableCatalog> catalog = this->catalog();
  const std::optional<RebrickableCatalog::CatalogThemeResult> theme = catalog ? catalog->theme(themeID) : std::nullopt;
  const QString name = theme ? theme->name : unknownThemeName();
  themeNameCache_.insert(themeID, name);
  emit themeNameCacheChanged();
  return name;
}

// ---- collection fetch ----

FetchRequest SetListViewModel::collectionFetchRequest(const std::optional<SidebarItem>& item) const {
  return collectionFetchRequest(item, QDateTime::currentDateTime());
}

// Collects conditions that must all hold: trash state, the sidebar item, each search word, then
// the filters. `now` is the single clock for every date limit, so a caller passing a fixed time
// gets fixed limits.
FetchRequest SetListViewModel::collectionFetchRequest(const std::optional<SidebarItem>& item,
                                                      const QDateTime& now) const {
  using Kind = SidebarItem::Kind;
  const auto format = [](const char* text, const QVariantList& arguments = {}) {
    return Predicate::fromFormat(QString::fromLatin1(text), arguments);
  };
  // Counts the set's price guides that meet the market price condition, with $g standing for the
  // guide being tested. The suffix turns the count into a test: " == 0" for none, " > 0" for at
  // least one.
  const auto pricedGuides = [](const QString& count) {
    return Predicate::fromFormat(QStringLiteral("SUBQUERY(catalogSet.cachedPriceGuides, $g, %1).@count")
                                     .arg(CachedPriceGuide::marketPriceCondition(QStringLiteral("$g"))) +
                                 count);
  };
  QList<Predicate> predicates;
  // Only the trash item selects trashed copies. For every other item, and for no item, they are
  // left out.
  const bool trash = item && item->is(Kind::trash);
  predicates.append(format(trash ? "isTrashed == YES" : "isTrashed == NO"));

  switch (item ? item->kind() : Kind::allSets) {
    case Kind::favorites: predicates.append(format("isFavorite == YES")); break;
    // A copy added exactly 30 days before `now` still counts; one added any earlier does not.
    case Kind::recentlyAdded: predicates.append(format("dateAdded >= %@", {now.addDays(-30)})); break;
    case Kind::unknownAcquisition:
      // A copy with no acquisition type stored counts as unknown too. The OR stays inside its own
      // predicate, so it cannot loosen the conditions joined around it.
      predicates.append(format("acquisitionType == %@ OR acquisitionType == nil", {QStringLiteral("unknown")}));
      break;
    case Kind::unknownCondition: predicates.append(format("overallCondition == nil")); break;
    case Kind::retired:
      predicates.append(format("catalogSet.dateLastAvailable != nil AND catalogSet.dateLastAvailable < %@", {now}));
      break;
    // A guide of no sales and no listings is no price here either.
    case Kind::noPricing: predicates.append(pricedGuides(QStringLiteral(" == 0"))); break;
    case Kind::outdatedPricing:
      predicates.append(pricedGuides(QStringLiteral(" > 0")));
      // Added beside the price test above, so a set without any priced guide belongs to noPricing
      // and never appears here, however old its guides are.
      predicates.append(format("ANY catalogSet.cachedPriceGuides.lastFetchDate < %@", {now.addDays(-7)}));
      break;
    case Kind::partsInProgress: predicates.append(format("partInventoryEntries.@count > 0")); break;
    case Kind::smartCollection:
      if (const ObjectPtr record =
              viewContext_ ? ShellStore::smartCollection(*viewContext_, item->smartCollectionID()) : nullptr) {
        const std::optional<QString> domainID = ShellStore::text(*record, QStringLiteral("domain"));
        // A record without a domain is taken as myCollection. Rules of another domain are not
        // applied to owned copies.
        const FilterDomain* domain = FilterDomainRegistry::domain(domainID.value_or(QStringLiteral("myCollection")));
        if (domain && domain->id() == QLatin1String("myCollection")) {
          // Unreadable stored rules match nothing rather than everything.
          const std::optional<QList<FilterCondition>> rules =
              FilterCondition::decodeStoredList(ShellStore::text(*record, QStringLiteral("conditionsJSON")));
          predicates.append(rules ? smartCollectionFetchPredicate(domainID, *rules) : Predicate::falsePredicate());
        }
      }
      break;
    default: break;
  }

  if (!searchText_.isEmpty() && !(item && item->isCatalogItem())) {
    // Each word must match, but each may do so in a different field. "police 1999" needs "police"
    // in the number or name, and "1999" in the number or name or, when the tokenizer reads it as a
    // year, as the set's year. Catalog items skip this, as their search text is for the catalog
    // loads.
    for (const SearchTokenizer::Token& token : SearchTokenizer::tokenize(searchText_)) {
      const QStringList spellings = SearchTokenizer::apostropheSpellings(token.text);
      // A word that leaves no spelling is skipped, so it does not narrow the result.
      if (spellings.isEmpty()) continue;
      QList<Predicate> anyField{format("catalogSet.setNumber CONTAINS[cd] %@", {token.text})};
      for (const QString& spelling : spellings) anyField.append(format("catalogSet.name CONTAINS[cd] %@", {spelling}));
      if (token.year) anyField.append(format("catalogSet.year == %d", {qint16(*token.year)}));
      predicates.append(Predicate::orPredicate(anyField));
    }
  }

  // The filters narrow whichever item is shown, the trash included.
  if (filterTheme_) predicates.append(format("catalogSet.themeName == %@", {*filterTheme_}));
  if (filterYear_) predicates.append(format("catalogSet.year == %d", {*filterYear_}));
  if (filterCondition_) predicates.append(format("overallCondition == %@", {rawValue(*filterCondition_)}));

  return FetchRequest(QStringLiteral("BrickSet"), Predicate::andPredicate(predicates), collectionSortDescriptors());
}

QList<SortDescriptor> SetListViewModel::collectionSortDescriptors() const {
  // Must agree with makeCollectionSortOrder, so that the header names the order the store uses:
  // value becomes the name in both. {year, false} gives year descending, name ascending, dateAdded
  // ascending; dateAdded alone needs no further key.
  const SortState state = collectionOrderInForce();
  const SortColumn column = state.column == SortColumn::value ? SortColumn::name : state.column;
  QList<SortDescriptor> descriptors{{*keyPathOf(collectionKeyPaths(), column), state.ascending}};
  if (column == SortColumn::year) descriptors.append({QStringLiteral("catalogSet.name"), true});
  // A set's copies in the order of its copy list, so that its row shows the copy that list shows
  // first.
  if (column != SortColumn::dateAdded) descriptors.append({QStringLiteral("dateAdded"), true});
  return descriptors;
}

// ---- catalog loads ----

void SetListViewModel::loadCatalogSets() {
  // Theme and text are copied here because the query runs on a worker, where the fields may change
  // under it.
  const std::optional<int> theme = currentCatalogThemeID_;
  const QString text = searchText_;
  const bool searching = !text.trimmed().isEmpty();
  // Clearing the search forgets the column picked during it, so the next search shows its own
  // order again. Until then, further searches keep using the picked column.
  if (!searching) columnPickedInSearch_ = false;
  // One row past the limit tells a cut list from one that ends there.
  startCatalogLoad(
      [theme, text](const RebrickableCatalog& catalog) {
        return theme ? catalog.setsInTheme(*theme, text, kCatalogLimit + 1)
                     : catalog.searchSets(text, kCatalogLimit + 1);
      },
      !theme, text, searching && !columnPickedInSearch_, kCatalogLimit);
}

void SetListViewModel::loadNewlyAddedSets() {
  // The text is lowered here because containsLowered expects it so. This list also matches on the
  // year, has no row limit, puts no exact match first and follows the order in force even while
  // searching.
  const QString query = searchText_.trimmed().toLower();
  const QStringList numbers =
      defaults_.get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers).value_or(QStringList{});
  startCatalogLoad(
      [query, numbers](const RebrickableCatalog& catalog) {
        QList<CatalogSetResult> rows = catalog.setsByNumbers(numbers);
        if (!query.isEmpty())
          rows.removeIf([&](const CatalogSetResult& row) { return !containsLowered(row, query, true); });
        return rows;
      },
      false, {}, false, std::nullopt);
}

void SetListViewModel::startCatalogLoad(std::function<QList<CatalogSetResult>(const RebrickableCatalog&)> query,
                                        bool findExactMatch, const QString& searchText, bool searchOrder,
                                        std::optional<int> limit) {
  // Superseding comes first, so a result still on its way cannot land over the state set below.
  catalogLoad_.supersede();
  setLoadingCatalog(true);
  const ComparatorList order = makeCatalogSortOrder();
  // The keys are kept in a local so that both iterators below come from the same list. The set is
  // a snapshot: the worker reads it instead of the live cache.
  const QList<int> known = themeNameCache_.keys();
  const QSet<int> knownThemes(known.begin(), known.end());
  // A list larger than this is emptied at once; a smaller one stays visible until the new rows
  // replace it.
  if (catalogResults_.size() > kKeepRowsWhileLoading) setCatalogResults({});

  // Everything the work needs is captured by value and no field is read inside. Holding the shared
  // pointer keeps the catalog alive until the load ends, even if the source hands out another one
  // meanwhile.
  auto work = [catalog = catalog(), query = std::move(query), findExactMatch, searchText, order, knownThemes,
               searchOrder, limit](const CancellationToken& token) {
    LoadResult result;
    if (!catalog) {
      result.hasCatalog = false;
      return result;
    }
    result.rows = query(*catalog);
    // With a limit of 3, four returned rows are cut to three and `moreThan` becomes 3; exactly
    // three rows are complete and leave it unset.
    if (limit && result.rows.size() > *limit) {
      result.rows.resize(*limit);
      result.moreThan = limit;
    }
    // Runs after the cut, so an exact match that was the surplus row is fetched again and put
    // first instead of being lost.
    if (findExactMatch) result.exactMatch = putExactMatchFirst(result.rows, searchText, *catalog);
    result.searchOrder = searchOrder;
    // In search order the rows stay as the query ranked them, apart from an exact match moved to
    // the front.
    if (!searchOrder) sortKeepingExactFirst(result.rows, order, result.exactMatch);
    for (const CatalogSetResult& row : result.rows) {
      // Each unknown theme is looked up once however many rows share it. After cancellation the
      // remaining lookups are skipped, since the slot drops the result anyway.
      if (knownThemes.contains(row.themeID) || result.themeNames.contains(row.themeID) || token.isCancelled()) continue;
      const auto theme = catalog->theme(row.themeID);
      result.themeNames.insert(row.themeID, theme ? theme->name : unknownThemeName());
    }
    return result;
  };
  // The slot drops the result of any load a newer one (or a new place) superseded.
  catalogSearchTask_ = catalogLoad_.run(std::move(work), [this](LoadResult result) { publish(std::move(result)); });
  emit catalogSearchTaskChanged();
}

void SetListViewModel::publish(LoadResult result) {
  // The names go in before the rows are set, so whoever reacts to new rows finds them cached.
  // themeName may have added an id while the load ran; that entry is kept.
  for (auto name = result.themeNames.cbegin(); name != result.themeNames.cend(); ++name) {
    if (themeNameCache_.contains(name.key())) continue;
    themeNameCache_.insert(name.key(), name.value());
    emit themeNameCacheChanged();
  }
  // Stored before the rows are announced, because a later sort reads it to keep the same row
  // first.
  catalogExactMatch_ = result.exactMatch;
  // A column picked while this load ran orders its rows too.
  if (result.searchOrder && columnPickedInSearch_) {
    sortKeepingExactFirst(result.rows, catalogSortOrder_, result.exactMatch);
    result.searchOrder = false;
  }
  // Without a catalog the search order, the cut mark and the rows are all cleared, whatever the
  // result holds. Loading is switched off last, so a listener waiting for its end sees the
  // finished list.
  setShowsCatalogSearchOrder(result.hasCatalog && result.searchOrder);
  setCatalogMoreThan(result.hasCatalog ? result.moreThan : std::nullopt);
  setCatalogResults(result.hasCatalog ? result.rows : QList<CatalogSetResult>{});
  setLoadingCatalog(false);
}

void SetListViewModel::setShowsCatalogSearchOrder(bool shows) {
  // Signals a sort order change although the comparators stay the same: the header's sorted column
  // depends on this flag and is refreshed through that signal.
  if (assignIfChanged(showsCatalogSearchOrder_, shows)) emit catalogSortOrderChanged();
}

void SetListViewModel::setCatalogMoreThan(std::optional<int> limit) {
  if (assignIfChanged(catalogMoreThan_, limit)) emit catalogMoreThanChanged();
}

// Narrows the rows already loaded without asking the catalog again. It looks at name and number
// only, so typing a year does not match on the year field.
QList<RebrickableCatalog::CatalogSetResult> SetListViewModel::filteredCatalogResults() const {
  if (searchText_.isEmpty()) return catalogResults_;
  const QString query = searchText_.toLower();
  QList<CatalogSetResult> rows;
  for (const CatalogSetResult& row : catalogResults_) {
    if (containsLowered(row, query, false)) rows.append(row);
  }
  return rows;
}

void SetListViewModel::loadCatalogResults(std::function<QList<CatalogSetResult>(const RebrickableCatalog&)> query) {
  // The previous load's search order, exact match and cut mark do not apply to rows from the
  // caller's query, so they are reset before it starts.
  if (catalogResults_.size() > kKeepRowsWhileLoading) setCatalogResults({});
  catalogExactMatch_.reset();
  setShowsCatalogSearchOrder(false);
  setCatalogMoreThan(std::nullopt);
  // In the order in force (a smart collection's own), sorted on the worker.
  auto sorted = [query = std::move(query), order = catalogSortOrder_](const RebrickableCatalog& catalog) {
    QList<CatalogSetResult> rows = query(catalog);
    sortCatalogRows(rows, order);
    return rows;
  };
  // The helper reports through three callbacks: rows, loading state and failure. An unset failure
  // clears an earlier message.
  loadCatalogRows<CatalogSetResult>(
      catalogLoad_, catalog_, std::move(sorted), [this](QList<CatalogSetResult> rows) { setCatalogResults(rows); },
      [this](bool loading) { setLoadingCatalog(loading); },
      [this](std::optional<QString> failure) {
        if (assignIfChanged(catalogLoadFailure_, failure)) emit catalogLoadFailureChanged();
      });
  // Read after the helper has used the slot, so that the number belongs to this load and not to
  // the one before it.
  catalogSearchTask_ = catalogLoad_.generation();
  emit catalogSearchTaskChanged();
}

// A superseded load never reaches publish, which would have ended the loading state, so it is
// ended here. The rows shown stay as they are.
void SetListViewModel::cancelCatalogLoad() {
  catalogLoad_.supersede();
  setLoadingCatalog(false);
}

}  // namespace pellworth
