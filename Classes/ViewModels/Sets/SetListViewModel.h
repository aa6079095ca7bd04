#pragma once

#include "CollectionEnums.h"
#include "Concurrency/BackgroundWork.h"
#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/SortDescriptor.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "StoredEnum.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/SidebarItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace pellworth {

class ManagedObjectContext;
class UserDefaults;

// The state behind a main window's set lists (collection, catalog, smart collections) and the
// wishlist's grid switch: search text, persisted sort columns and directions, the comparator lists
// the tables bind to, the catalog rows with their loading flag, theme names and owned set numbers.
// One per main window, main thread only. Every field has a change signal that fires only when the
// value changes; the five persisted fields are written to the defaults on every assignment.
class SetListViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

  // The sort column of a list; its raw value is the case name ("setNumber").
  enum class SortColumn { name, setNumber, year, pieces, dateAdded, condition, value };

  enum class SortOrder { forward, reverse };
  // One sort key of a table: a key path of the row type and an order. Collection key paths are
  // store key paths of BrickSet ("catalogSet.name", "dateAdded"); catalog key paths are fields of
  // CatalogSetResult ("name", "setNum", "year", "numParts").
  struct KeyPathComparator {
    QString keyPath;
    SortOrder order = SortOrder::forward;
    friend bool operator==(const KeyPathComparator&, const KeyPathComparator&) = default;
  };
  using ComparatorList = QList<KeyPathComparator>;

  // The column and direction a comparator stands for.
  struct SortState {
    SortColumn column = SortColumn::name;
    bool ascending = true;
    friend bool operator==(const SortState&, const SortState&) = default;
  };

  static constexpr int kCatalogLimit = 1000;
  // A longer list is emptied before a new load starts, so it never shows stale rows for long.
  static constexpr int kKeepRowsWhileLoading = 200;
  // Shown for a theme the catalog cannot name.
  static QString unknownThemeName() { return QStringLiteral("\u2014"); }

  // Reads the five persisted settings, then builds both comparator lists (which rewrites a stored
  // collection column "value" as "name", and a catalog column the catalog cannot sort by as year
  // descending). `viewContext` (may be null) is where smart collections are looked up.
  SetListViewModel(CatalogSource catalog, UserDefaults& defaults, ManagedObjectContext* viewContext,
                   QObject* parent = nullptr);
  ~SetListViewModel() override;

  // ---- Search -------------------------------------------------------------
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  // The set list moves the keyboard focus into its search field whenever this changes.
  bool searchFocusTrigger() const { return searchFocusTrigger_; }
  void setSearchFocusTrigger(bool value);

  // ---- Sorting (persisted) ------------------------------------------------
  SortColumn collectionSortColumn() const { return collectionSortColumn_; }
  void setCollectionSortColumn(SortColumn column);
  bool collectionSortAscending() const { return collectionSortAscending_; }
  void setCollectionSortAscending(bool ascending);
  SortColumn catalogSortColumn() const { return catalogSortColumn_; }
  void setCatalogSortColumn(SortColumn column);
  bool catalogSortAscending() const { return catalogSortAscending_; }
  void setCatalogSortAscending(bool ascending);

  // The collection table's sort order. Assigning it persists the column and direction of its first
  // comparator when they differ; the set list then refetches (nothing is sorted here).
  const ComparatorList& collectionSortOrder() const { return collectionSortOrder_; }
  void setCollectionSortOrder(const ComparatorList& order);
  // The catalog table's sort order. Assigning one whose first comparator names another column or
  // direction persists them and re-sorts catalogResults with the whole list (stable: ties keep
  // their order).
  const ComparatorList& catalogSortOrder() const { return catalogSortOrder_; }
  void setCatalogSortOrder(const ComparatorList& order);

  // A smart collection's own order (its stored column and direction), in force from when the
  // collection is shown until the user clicks a column; none elsewhere, where the persisted columns
  // order the lists. It is never persisted.
  const std::optional<SortState>& smartCollectionOrder() const { return smartCollectionOrder_; }
  void showSmartCollectionOrder(const std::optional<SortState>& order);
  // The order a smart collection stores ("name", "year" or "dateAdded"; "name" for any other).
  static SortState storedSmartCollectionOrder(const std::optional<QString>& column, bool ascending);

  // The comparator lists of the order in force (a smart collection's, else the persisted one).
  ComparatorList makeCollectionSortOrder() const;
  ComparatorList makeCatalogSortOrder() const;
  static SortState collectionSortState(const KeyPathComparator& comparator);
  static SortState catalogSortState(const KeyPathComparator& comparator);
  // The comparator list after a click on the header of the column sorting by `keyPath`: the
  // column already first flips its order, another column comes first in forward order.
  static ComparatorList sortOrderAfterHeaderClick(const ComparatorList& order, const QString& keyPath);
  // `order` with `keyPath` first in the given direction (its other comparators follow).
  static ComparatorList sortOrderPuttingFirst(const ComparatorList& order, const QString& keyPath, bool ascending);
  // The header column of the first comparator (columns named by `keyPathOf`) and its direction.
  static std::optional<std::pair<int, Qt::SortOrder>> sortIndicator(const ComparatorList& order, int columnCount,
                                                                    std::optional<QString> (*keyPathOf)(int column));

  // ---- Collection filters (no control sets them) --------------------------
  const std::optional<QString>& filterTheme() const { return filterTheme_; }
  void setFilterTheme(const std::optional<QString>& theme);
  const std::optional<qint16>& filterYear() const { return filterYear_; }
  void setFilterYear(const std::optional<qint16>& year);
  const std::optional<OverallCondition>& filterCondition() const { return filterCondition_; }
  void setFilterCondition(const std::optional<OverallCondition>& condition);

  // Grid (true) or table (false), shared by the collection, catalog and wishlist lists; persisted.
  bool isGridView() const { return isGridView_; }
  void setGridView(bool grid);

  // ---- Catalog rows -------------------------------------------------------
  bool isLoadingCatalog() const { return isLoadingCatalog_; }
  void setLoadingCatalog(bool loading);
  const QList<CatalogSetResult>& catalogResults() const { return catalogResults_; }
  void setCatalogResults(const QList<CatalogSetResult>& rows);
  // The rows are in the search's order (best match first) rather than by the sort columns: a
  // search's load shows it until the user picks a column, and that pick holds until the search
  // text is cleared. The table shows no sort indicator meanwhile.
  bool showsCatalogSearchOrder() const { return showsCatalogSearchOrder_; }
  // The limit, when the last catalog load found more sets than it lists.
  const std::optional<int>& catalogMoreThan() const { return catalogMoreThan_; }
  // Why the last catalog load could not run (its rows are then empty); absent after one that ran.
  const std::optional<QString>& catalogLoadFailure() const { return catalogLoadFailure_; }
  const std::optional<int>& currentCatalogThemeID() const { return currentCatalogThemeID_; }
  void setCurrentCatalogThemeID(const std::optional<int>& themeID);
  // The generation of the last catalog load started (none before the first).
  std::optional<quint64> catalogSearchTask() const;
  const QHash<int, QString>& themeNameCache() const { return themeNameCache_; }
  // Set numbers of the user's copies; catalog rows among them show as owned.
  const QSet<QString>& ownedSetNumbers() const { return ownedSetNumbers_; }
  void setOwnedSetNumbers(const QSet<QString>& numbers);

  // The name of a catalog theme ("—" when the catalog has no such theme or none is open); cached
  // for the model's life, the em dash too.
  QString themeName(int themeID);

  // ---- Collection fetch ---------------------------------------------------
  // The owned copies a collection list shows for `item` (none: every copy not in the trash): trash
  // flag, the item's own condition or a smart collection's rules, the search tokens (every token
  // must match the set name, number or, for a year token, the year), the filters; ordered by
  // collectionSortDescriptors(). Search text only ever reaches the store as bound values.
  FetchRequest collectionFetchRequest(const std::optional<SidebarItem>& item) const;
  // The same with the moment the date conditions count back from.
  FetchRequest collectionFetchRequest(const std::optional<SidebarItem>& item, const QDateTime& now) const;
  QList<SortDescriptor> collectionSortDescriptors() const;

  // ---- Catalog loads ------------------------------------------------------
  // The catalog the lists read, none while there is none.
  std::shared_ptr<RebrickableCatalog> catalog() const;
  // Loads the sets of currentCatalogThemeID (or searches the whole catalog) for searchText off the
  // main thread: an exact set-number match first, then in the search's order (see
  // showsCatalogSearchOrder) or the persisted catalog order, with the new theme names. A newer
  // load, or cancelCatalogLoad(), drops this one's result.
  void loadCatalogSets();
  // Loads the sets stored as newly added by the last catalog build, filtered by searchText.
  void loadNewlyAddedSets();
  // catalogResults narrowed to rows whose lower-cased name or set number contains the lower-cased
  // search text (untrimmed); all rows for an empty search.
  QList<CatalogSetResult> filteredCatalogResults() const;
  // Runs any catalog query (a smart collection's) into the rows, sorted on the worker by the order in
  // force as it starts, superseding the load before it.
  void loadCatalogResults(std::function<QList<CatalogSetResult>(const RebrickableCatalog&)> query);
  // Drops a running load and clears the loading flag.
  void cancelCatalogLoad();

  // Sorts rows by a catalog comparator list: texts in the locale's order (case-insensitive, digit
  // runs by value), numbers numerically; stable. Safe on any thread.
  static void sortCatalogRows(QList<CatalogSetResult>& rows, const ComparatorList& order);

 signals:
  void searchTextChanged();
  void searchFocusTriggerChanged();
  void collectionSortColumnChanged();
  void collectionSortAscendingChanged();
  void catalogSortColumnChanged();
  void catalogSortAscendingChanged();
  void collectionSortOrderChanged();
  void catalogSortOrderChanged();
  void smartCollectionOrderChanged();
  void filterThemeChanged();
  void filterYearChanged();
  void filterConditionChanged();
  void isGridViewChanged();
  void isLoadingCatalogChanged();
  void catalogResultsChanged();
  void catalogLoadFailureChanged();
  void catalogMoreThanChanged();
  void currentCatalogThemeIDChanged();
  void catalogSearchTaskChanged();
  void themeNameCacheChanged();
  void ownedSetNumbersChanged();

 private:
  struct LoadResult;
  void startCatalogLoad(std::function<QList<CatalogSetResult>(const RebrickableCatalog&)> rows, bool findExactMatch,
                        const QString& searchText, bool searchOrder, std::optional<int> limit);
  void publish(LoadResult result);
  void setShowsCatalogSearchOrder(bool shows);
  void setCatalogMoreThan(std::optional<int> limit);
  SortState collectionOrderInForce() const;
  SortState catalogOrderInForce() const;
  // A click on a column ends a smart collection's own order; true when one was in force.
  bool leaveSmartCollectionOrder();

  CatalogSource catalog_;
  UserDefaults& defaults_;
  ManagedObjectContext* viewContext_;
  RequestSlot catalogLoad_{this};
  std::optional<quint64> catalogSearchTask_;

  QString searchText_;
  bool searchFocusTrigger_ = false;
  SortColumn collectionSortColumn_ = SortColumn::name;
  bool collectionSortAscending_ = true;
  SortColumn catalogSortColumn_ = SortColumn::year;
  bool catalogSortAscending_ = false;
  ComparatorList collectionSortOrder_;
  ComparatorList catalogSortOrder_;
  std::optional<SortState> smartCollectionOrder_;
  std::optional<QString> filterTheme_;
  std::optional<qint16> filterYear_;
  std::optional<OverallCondition> filterCondition_;
  bool isGridView_ = false;
  bool isLoadingCatalog_ = false;
  QList<CatalogSetResult> catalogResults_;
  std::optional<QString> catalogLoadFailure_;
  // The exact set-number match of the last load, kept first whatever the sort.
  std::optional<QString> catalogExactMatch_;
  bool showsCatalogSearchOrder_ = false;
  bool columnPickedInSearch_ = false;
  std::optional<int> catalogMoreThan_;
  std::optional<int> currentCatalogThemeID_;
  QHash<int, QString> themeNameCache_;
  QSet<QString> ownedSetNumbers_;
};

template <>
struct EnumTraits<SetListViewModel::SortColumn> {
  using E = SetListViewModel::SortColumn;
  static constexpr std::array<EnumCase<E>, 7> kCases{{
      {E::name, u"name", u"name"},
      {E::setNumber, u"setNumber", u"setNumber"},
      {E::year, u"year", u"year"},
      {E::pieces, u"pieces", u"pieces"},
      {E::dateAdded, u"dateAdded", u"dateAdded"},
      {E::condition, u"condition", u"condition"},
      {E::value, u"value", u"value"},
  }};
};

// A column hashes as its raw value.
inline size_t qHash(SetListViewModel::SortColumn column, size_t seed = 0) { return qHash(rawValue(column), seed); }

}  // namespace pellworth
