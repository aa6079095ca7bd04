#pragma once

#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/ObjectID.h"
#include "ViewModels/Sets/SetListTableModel.h"

#include <optional>

namespace pellworth {

class BrickSet;
class CatalogSet;
class ManagedObjectContext;
struct ObjectChanges;

// The owned copies a collection-mode set list shows, as a table for the collection table and the
// grid (column 0 of each row is a card). It keeps the live fetch of the list model's
// collectionFetchRequest for the sidebar item: refetched when the item, the search text or the
// collection sort changes (it re-derives collectionSortOrder itself), and after store changes.
// Rows are one copy per set number, the first in fetch order; under partsInProgress only copies
// with an incomplete checklist take part. It also keeps the list model's ownedSetNumbers. Rows are
// named by object id; main thread only.
class CollectionSetListModel : public SetListTableModel {
  Q_OBJECT

 public:
  enum Column {
    ImageColumn,
    SetNumberColumn,
    NameColumn,
    ThemeColumn,
    YearColumn,
    PiecesColumn,
    ConditionColumn,
    ValueColumn,
    AddedColumn,
    ColumnCount
  };
  enum Role {
    ObjectIDRole = Qt::UserRole + 1,  // the copy's ObjectID
    ImageURLRole,                     // the catalog set's image address, invalid when none
    IsFavoriteRole,                   // bool
    ConditionRole,                    // "new" or "used", invalid for anything else
    SetNumRole,                       // the full set number, invalid without a catalog set
    PriceAmountRole,                  // the preferred price guide's average as text ("12.5"), invalid when none
    PriceCurrencyRole,                // that guide's currency code, invalid when none
  };

  CollectionSetListModel(SetListViewModel& list, ManagedObjectContext& context, QObject* parent = nullptr);

  // The selection shown (none: all copies). Refetches.
  void setSidebarItem(const std::optional<SidebarItem>& item);
  const std::optional<SidebarItem>& sidebarItem() const { return item_; }

  // The copies shown, in order.
  const QList<ObjectID>& displayedSets() const { return displayed_; }
  std::shared_ptr<BrickSet> brickSet(int row) const;
  // The row of a copy, or -1.
  int row(const ObjectID& id) const { return int(displayed_.indexOf(id)); }
  // How many copies the fetch returned (the empty state shows only when this is 0).
  int fetchedCount() const { return int(fetched_.size()); }
  // The copy to select after a search: the only row left when the search text is not empty.
  std::optional<ObjectID> singleSearchMatch() const;

  // Which of `copies` (in fetch order) a list shows: the first copy of each set number (copies
  // without one each stand alone); under partsInProgress only copies with an incomplete checklist
  // count, so a complete first copy never hides an incomplete later one.
  static QList<std::shared_ptr<BrickSet>> displayedCopies(const QList<std::shared_ptr<BrickSet>>& copies,
                                                          bool partsInProgress);
  // Whether two requests select the same objects in the same order.
  static bool sameRequest(const FetchRequest& a, const FetchRequest& b);
  // Whether every checklist entry of the copy has all its parts (a copy without entries is not).
  static bool hasCompleteChecklist(const BrickSet& copy);

  // The store key path a sortable column sorts by, none otherwise.
  static std::optional<QString> sortKeyPath(int column);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 signals:
  // After the rows were recomputed (the fetched count may have changed too).
  void displayedSetsChanged();

 private:
  void refreshOwnedSetsFetch();
  void applyCollectionSort();
  void storeChanged(const ObjectChanges& changes);
  void recompute(const QList<std::shared_ptr<BrickSet>>& copies);
  QList<std::shared_ptr<BrickSet>> fetchCopies() const;

  ManagedObjectContext& context_;
  std::optional<SidebarItem> item_;
  FetchRequest request_;
  QList<ObjectID> fetched_;
  QList<ObjectID> displayed_;
  // The shown copies and their catalog sets, held so that drawing a cell reads memory, not the
  // store (the context keeps unchanged objects only while someone holds them).
  QList<std::shared_ptr<BrickSet>> copies_;
  QList<std::shared_ptr<CatalogSet>> sets_;
};

}  // namespace pellworth
