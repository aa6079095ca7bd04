#pragma once

#include "Concurrency/BackgroundWork.h"
#include "StoredEnum.h"
#include "ViewModels/Parts/PartLineQueries.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class CatalogColor;
class CatalogPart;
class CatalogSet;
class CatalogSetPart;
class ManagedObjectContext;
class PartInventoryEntry;

// The checklist of one owned copy: its lines from the catalog inventory, the owned counts stored
// in the collection store, the window's view settings, and the counting operations. Main thread
// only; the catalog work of a load runs on the pool.
class PartsChecklistViewModel : public QObject {
  Q_OBJECT

 public:
  struct ChecklistItem {
    QString id;
    QString partNum;
    QString partName;
    int colorID = 0;
    QString colorName;
    QString colorHex;
    bool isTransparent = false;
    QString category;
    qint32 quantity = 0;
    std::optional<QString> imgURL;
    std::optional<QString> minifigName;
    // Sort keys set by the load: positions in the name, colour-name and part-number orders.
    int nameRank = 0;
    int colorNameRank = 0;
    int partNumRank = 0;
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

  // Rebuilds the lines from the catalog (on the pool) and then the owned counts from the store.
  // A newer load drops the result of an older one; `loaded` tells the end of every load.
  void load();
  // The lines of an inventory: the set's own non-spare lines, then each figure's lines times
  // its count. Lines with the same key are merged by adding their quantities.
  static QList<ChecklistItem> buildItems(const RebrickableCatalog& catalog, const QString& setNumber);
  void loadEntries();

  const QList<ChecklistItem>& items() const { return items_; }
  bool isLoading() const { return isLoading_; }
  quint64 revision() const { return revision_; }
  const QHash<QString, std::shared_ptr<PartInventoryEntry>>& entriesByKey() const { return entriesByKey_; }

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

  qint32 quantityOwned(const ChecklistItem& item) const;
  bool isComplete(const ChecklistItem& item) const { return quantityOwned(item) >= item.quantity; }

  // Derived values, computed afresh on each call.
  QList<ColorInfo> availableColors() const;
  QStringList availableCategories() const;
  QList<ChecklistItem> filteredItems() const;
  qint64 totalRequired() const;
  // Each line counts at most its required quantity; counts stored for keys that no line has
  // any more stay stored but do not count.
  qint64 totalOwned() const;
  int completeItemCount() const;
  // totalOwned / totalRequired, 0 without required pieces.
  double completionFraction() const;

  void toggleColor(int colorID);
  void selectOnlyColor(int colorID);
  void toggleCategory(const QString& category);
  void selectOnlyCategory(const QString& category);
  void clearFilters();

  // Counting. Each change is saved at once and then bumps the revision; a bulk action saves once.
  void increment(const ChecklistItem& item);
  void decrement(const ChecklistItem& item);
  void markAllComplete();
  void resetAll();

  QList<ChecklistItem> sortItems(QList<ChecklistItem> items) const;
  QList<ChecklistItem> missingItemsForPrint() const;

  // The line's stored record, made when missing (nothing is saved here). Null when the copy has
  // no catalog set and the line has no record yet. Throws ObjectStoreError when a read of the
  // rows it hangs on fails; nothing is made then.
  std::shared_ptr<PartInventoryEntry> findOrCreateEntry(const ChecklistItem& item);

 signals:
  void loadingChanged(bool isLoading);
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
  void setLoading(bool loading);
  // The stored rows (null when none), from the bulk action's rows while it runs. Throw
  // ObjectStoreError when the read fails.
  std::shared_ptr<CatalogPart> storedCatalogPart(const QString& partNumber) const;
  std::shared_ptr<CatalogColor> storedCatalogColor(int colorID) const;
  std::shared_ptr<CatalogPart> insertCatalogPart(const QString& partNumber, const QString& name);
  std::shared_ptr<CatalogColor> insertCatalogColor(int colorID, const QString& name, const QString& hexCode);
  bool refusedWithoutEntries();
  void reportReadFailure(const QString& message);
  void save();
  void bumpRevision();
  QList<ChecklistItem> narrowedToSelections(const QList<ChecklistItem>& items) const;
  std::shared_ptr<CatalogSetPart> findOrCreateSetLine(const CatalogSet& set, const ChecklistItem& item);

  // The store rows a bulk action may hang its entries on, fetched once for the whole action
  // instead of once per line; rows made during the action are added. Throws ObjectStoreError.
  struct StoreRows {
    QHash<QString, std::shared_ptr<CatalogPart>> parts;
    QHash<int, std::shared_ptr<CatalogColor>> colors;
    QHash<QString, std::shared_ptr<CatalogSetPart>> setLines;  // by line key
  };
  StoreRows fetchStoreRows(const CatalogSet& set) const;
  std::optional<StoreRows> bulkRows_;

  std::shared_ptr<BrickSet> brickSet_;
  ManagedObjectContext& viewContext_;
  CatalogSource catalog_;
  RequestSlot catalogLoad_{this};
  QList<ChecklistItem> items_;
  QString searchText_;
  SortMode sortBy_ = SortMode::name;
  GroupMode groupBy_ = GroupMode::color;
  FilterMode filterMode_ = FilterMode::all;
  QSet<int> selectedColors_;
  QSet<QString> selectedCategories_;
  bool isLoading_ = true;
  quint64 revision_ = 0;
  QHash<QString, std::shared_ptr<PartInventoryEntry>> entriesByKey_;
  bool entriesRead_ = true;  // false while the last load could not read the stored counts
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
