#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ObjectStore/ObjectID.h"
#include "StoredEnum.h"
#include "ViewModels/Parts/ChecklistLines.h"
#include "ViewModels/Parts/PartLine.h"
#include "ViewModels/Parts/PartLineQueries.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class ManagedObjectContext;
struct ObjectChanges;

// The checklist of one owned copy: its lines from the catalog inventory, the owned counts stored
// in the collection store, the window's view settings, and the counting operations. Main thread
// only; a load (catalog lines and stored counts) and the bulk actions (their entries made and
// saved in a context of their own) run on the pool.
class PartsChecklistViewModel : public QObject {
  Q_OBJECT

 public:
  // The stored count of one line: its entry and the count it held when last read or saved.
  struct StoredCount {
    ObjectID entry;
    qint32 quantityOwned = 0;
  };
  using ColorInfo = PartColorInfo;
  enum class SortMode { name, quantity, partNumber, completion };
  using GroupMode = PartGrouping;
  enum class FilterMode { all, incomplete, complete };

  PartsChecklistViewModel(std::shared_ptr<BrickSet> brickSet, ManagedObjectContext& viewContext,
                          CatalogSource catalog = sharedCatalogSource(), QObject* parent = nullptr);
  ~PartsChecklistViewModel() override;

  const std::shared_ptr<BrickSet>& brickSet() const { return brickSet_; }
  ManagedObjectContext& viewContext() const { return viewContext_; }

  // Where the copy is, followed in the store: a copy in the Trash or deleted (here or in another
  // window) takes no count; a deleted one holds none.
  enum class CopyState { owned, trashed, gone };
  CopyState copyState() const { return copyState_; }

  // Rebuilds the lines from the catalog and reads the owned counts from the store, both on the
  // pool. A newer load drops the result of an older one; `loaded` tells the end of every load.
  // The lines and counts (itemsChanged) arrive one event-loop turn before the end of the load.
  void load();
  // The lines of an inventory: the set's own non-spare lines, then each figure's lines times
  // its count. Lines with the same key are merged by adding their quantities.
  static QList<PartLine> buildItems(const RebrickableCatalog& catalog, const QString& setNumber);

  const QList<PartLine>& items() const { return items_; }
  bool isLoading() const { return isLoading_; }
  // Whether a bulk action is being saved; counting steps wait for its end (they are refused).
  bool isSaving() const { return isSaving_; }
  quint64 revision() const { return revision_; }
  // The stored counts by line key, orphans (keys no line has any more) included.
  const QHash<QString, StoredCount>& storedCounts() const { return counts_; }

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  SortMode sortBy() const { return sortBy_; }
  void setSortBy(SortMode mode);
  GroupMode groupBy() const { return groupBy_; }
  void setGroupBy(GroupMode mode);
  FilterMode filterMode() const { return filterMode_; }
  void setFilterMode(FilterMode mode);
  const QSet<int>& selectedColors() const { return selectedColors_; }
  void setSelectedColors(const QSet<int>& colors);
  const QSet<QString>& selectedCategories() const { return selectedCategories_; }
  void setSelectedCategories(const QSet<QString>& categories);

  qint32 quantityOwned(const PartLine& item) const;
  bool isComplete(const PartLine& item) const { return quantityOwned(item) >= item.quantity; }

  // Derived values, computed afresh on each call.
  QList<ColorInfo> availableColors() const;
  QStringList availableCategories() const;
  // The lines that pass the search, the status filter and the selections, in the chosen order;
  // as positions in items().
  QList<qsizetype> filteredPositions() const;
  QList<PartLine> filteredItems() const;
  qint64 totalRequired() const;
  // Each line counts at most its required quantity; counts stored for keys that no line has
  // any more stay stored but do not count.
  qint64 totalOwned() const;
  int completeItemCount() const;
  // totalOwned / totalRequired, 0 without required pieces.
  double completionFraction() const;
  // The figures above, read in one pass over the lines.
  using Completion = ChecklistCompletion;
  Completion completion() const;

  void toggleColor(int colorID);
  void selectOnlyColor(int colorID);
  void toggleCategory(const QString& category);
  void selectOnlyCategory(const QString& category);
  void clearFilters();

  // Counting. Each step is saved at once and then bumps the revision. A bulk action saves once,
  // off the main thread, and bumps the revision when its save has ended.
  void increment(const PartLine& item);
  void decrement(const PartLine& item);
  void markAllComplete();
  void resetAll();

  // The lines a printout of the missing parts holds, taken on the main thread; ordered() sorts
  // them anywhere (thousands of lines sorted on a click held the window for a frame).
  struct MissingLines {
    QList<PartLine> lines;         // the missing lines the chips select, unsorted
    QHash<QString, qint32> owned;  // each one's count when taken
    SortMode sortBy = SortMode::name;
    // The lines in the checklist's order.
    QList<PartLine> ordered() &&;
  };
  MissingLines missingLinesForPrint() const;
  QList<PartLine> missingItemsForPrint() const { return missingLinesForPrint().ordered(); }
  // Whether missingItemsForPrint() has any line, without making the list.
  bool hasMissingItemsForPrint() const;

 signals:
  void loadingChanged(bool isLoading);
  void copyStateChanged();
  void itemsChanged();
  void loaded();
  void revisionChanged(quint64 revision);
  // Search, sort, grouping, status filter or a selection changed.
  void viewSettingsChanged();
  // A save failed: the counts went back to what the store holds. `message` is the user's text.
  void saveFailed(const QString& message);
  // A read of the stored rows failed: the step was not taken, nothing was changed. While the
  // counts of the last load could not be read, every counting step is refused this way.
  void readFailed(const QString& message);

 private:
  class EntryWriter;
  using BulkChange = std::function<void(EntryWriter& writer, QHash<QString, StoredCount>& counts)>;

  void setLoading(bool loading);
  void followCopy(const ObjectChanges& changes);
  // Whether counting steps are refused now: a bulk save runs, the copy is not owned, or its counts
  // were not read.
  bool refusesCounting();
  bool refusedWithoutEntries();
  void reportReadFailure(const QString& message);
  void reportSaveFailure(const QString& message);
  // Saves a counting step; on failure the step is rolled back and the stored counts read again.
  bool save();
  // Runs `change` on the counts as stored in a context of its own on the pool and saves it there.
  void startBulkAction(BulkChange change);
  void bumpRevision();
  // Sorts items, or positions in items_ (`item` gives each one's line), by `sortBy`; `owned`
  // gives a line's count.
  template <typename Rows, typename Item, typename Owned>
  static void sortRows(Rows& rows, Item item, SortMode sortBy, Owned owned);
  // Whether the line passes the colour and category chips.
  bool isSelected(const PartLine& item) const;
  PartLines::Selections selections() const { return {selectedColors_, selectedCategories_}; }
  void setSelections(PartLines::Selections selections);

  std::shared_ptr<BrickSet> brickSet_;
  ManagedObjectContext& viewContext_;
  CatalogSource catalog_;
  RequestSlot catalogLoad_{this};
  QList<PartLine> items_;
  QString searchText_;
  SortMode sortBy_ = SortMode::name;
  GroupMode groupBy_ = GroupMode::color;
  FilterMode filterMode_ = FilterMode::all;
  QSet<int> selectedColors_;
  QSet<QString> selectedCategories_;
  bool isLoading_ = true;
  quint64 loadGeneration_ = 0;  // the latest load; an older one's end is dropped
  bool isSaving_ = false;
  quint64 revision_ = 0;
  QHash<QString, StoredCount> counts_;
  bool entriesRead_ = true;  // false while the last load could not read the stored counts
  CopyState copyState_ = CopyState::owned;
};

template <>
struct EnumTraits<PartsChecklistViewModel::SortMode> {
  using E = PartsChecklistViewModel::SortMode;
  static constexpr std::array<EnumCase<E>, 4> kCases{{
      {E::name, u"Name", u"name"},
      {E::quantity, u"Quantity", u"quantity"},
      {E::partNumber, u"Part Number", u"partNumber"},
      {E::completion, u"Completion", u"completion"},
  }};
};

template <>
struct EnumTraits<PartsChecklistViewModel::FilterMode> {
  using E = PartsChecklistViewModel::FilterMode;
  static constexpr std::array<EnumCase<E>, 3> kCases{{
      {E::all, u"All", u"all"},
      {E::incomplete, u"Missing", u"incomplete"},
      {E::complete, u"Complete", u"complete"},
  }};
};

}  // namespace pellworth
