#pragma once

#include "CollectionEnums.h"
#include "Concurrency/BackgroundWork.h"
#include "Decimal.h"
#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/ObjectID.h"
#include "ViewModels/Parts/ChecklistLines.h"
#include "ViewModels/Sets/SetListTableModel.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <optional>

namespace pellworth {

class BrickSet;
class ManagedObjectContext;
class RebrickableCatalog;

// What one shown copy's cells, card and roles show, read with its catalog set on a worker.
struct CollectionSetRow {
  ObjectID id;
  bool hasCatalogSet = false;
  std::optional<QString> setNumber;  // the catalog set's
  std::optional<QString> name;
  std::optional<QString> themeName;
  std::optional<QString> imageURL;
  qint16 year = 0;
  qint32 pieceCount = 0;
  bool isFavorite = false;  // any copy of the set that the list holds is a favourite
  std::optional<QString> overallCondition;
  std::optional<QDateTime> dateAdded;
  std::optional<Decimal> price;  // the preferred price guide's average
  std::optional<QString> priceCurrency;
  std::optional<PricingCondition> priceCondition;  // which copies that guide prices
  int copyCount = 1;                               // the copies of the set that the list holds
  friend bool operator==(const CollectionSetRow&, const CollectionSetRow&) = default;
};

// The owned copies a collection-mode set list shows, as a table for the collection table and the
// grid (column 0 of each row is a card). It reads the list model's collectionFetchRequest for the
// sidebar item on a worker, as plain rows the store has sorted: again when the item, the search
// text or the collection sort changes (it re-derives collectionSortOrder itself), and after store
// changes; the rows land in one step, and a read that fails empties the list and keeps its message. Rows are one copy
// per set number, the first in fetch order; under partsInProgress only copies with an incomplete checklist take part.
// It also keeps the list model's ownedSetNumbers. Rows are named by object id; main thread only.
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
    PriceConditionRole,               // "new" or "used": the copies that guide prices, invalid when no price
    CopyCountRole,                    // int: every copy of the catalog set (1 without one)
    YearRole,                         // qint64: the set's year, below 1 when not known
    PieceCountRole,                   // qint64: the set's piece count, below 1 when not known
  };

  CollectionSetListModel(SetListViewModel& list, ManagedObjectContext& context, QObject* parent = nullptr);

  // The selection shown (none: all copies). Reads the rows again.
  void setSidebarItem(const std::optional<SidebarItem>& item);
  const std::optional<SidebarItem>& sidebarItem() const { return item_; }

  // Whether a read runs whose rows have not landed yet.
  bool isLoading() const { return reads_.isPending(); }
  // Whether any read has landed (before that the list knows nothing of the collection).
  bool hasLoaded() const { return loaded_; }
  // The message of the last read when it failed (the list then shows no rows).
  const std::optional<QString>& loadFailure() const { return loadFailure_; }

  // The copies shown, in order.
  QList<ObjectID> displayedSets() const;
  const CollectionSetRow* setRow(int row) const { return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr; }
  // The row of a copy, or -1.
  int row(const ObjectID& id) const;
  // The row of a copy of the catalog set with this number, or -1.
  int rowOfSet(const QString& setNumber) const;
  // How many copies the fetch returned (the empty state shows only when this is 0).
  int fetchedCount() const { return int(fetched_.size()); }
  // The copy to select after a search: the only row left when the search text is not empty.
  std::optional<ObjectID> singleSearchMatch() const;

  // The checklist lines of a set number as the catalog lists them; none without them.
  using LinesOf = std::function<const ChecklistLines*(const QString& setNumber)>;
  // Which of `copies` (in fetch order) a list shows: the first copy of each set number (copies
  // without one each stand alone); under partsInProgress only copies with an incomplete checklist
  // count, so a complete first copy never hides an incomplete later one.
  static QList<std::shared_ptr<BrickSet>> displayedCopies(const QList<std::shared_ptr<BrickSet>>& copies,
                                                          bool partsInProgress, const LinesOf& linesOf = {});
  // What the list holds of one shown row's set: its copies that take part, and whether any of
  // them is a favourite.
  struct HeldCopies {
    int count = 0;
    bool anyFavorite = false;
  };
  using HeldCopiesByKey = QHash<QString, HeldCopies>;
  // The same for a further page of one list: `seen` holds the keys the pages before it showed;
  // `held`, when given, tallies every copy that takes part under its row's key.
  static QList<std::shared_ptr<BrickSet>> displayedCopies(const QList<std::shared_ptr<BrickSet>>& copies,
                                                          bool partsInProgress, QSet<QString>& seen,
                                                          const LinesOf& linesOf = {},
                                                          HeldCopiesByKey* held = nullptr);
  // Whether two requests select the same objects in the same order.
  static bool sameRequest(const FetchRequest& a, const FetchRequest& b);
  // Whether the copy's checklist is complete by the checklist's rule (`checklistCompletion`: every
  // line of `lines`); without the lines, or without entries, it is not known to be.
  static bool hasCompleteChecklist(const BrickSet& copy, const ChecklistLines* lines = nullptr);

  // What a read gives: every fetched copy, the owned set numbers and the shown rows.
  struct Read {
    QList<ObjectID> fetched;
    QSet<QString> ownedSetNumbers;
    QList<CollectionSetRow> rows;
  };
  // Fetches `request` in `context` and makes the rows (throws ObjectStoreError); under
  // partsInProgress the checklists count the lines of `catalog` when there is one. Any thread.
  static Read read(ManagedObjectContext& context, const FetchRequest& request, bool partsInProgress,
                   const RebrickableCatalog* catalog = nullptr);

  // The store key path a sortable column sorts by, none otherwise.
  static std::optional<QString> sortKeyPath(int column);

  // Why a set has no value, said in its Value cell's tooltip; none when nothing is known. Asked
  // on the main thread when the tooltip shows.
  using PriceNote = std::function<std::optional<QString>(const QString& setNumber)>;
  void setPriceNote(PriceNote note) { priceNote_ = std::move(note); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 signals:
  // After a read landed (the rows, their values or the fetched count may have changed).
  void displayedSetsChanged();

 private:
  void refreshOwnedSetsFetch();
  void reload();
  void applyCollectionSort();
  void apply(Read read);
  void fail(const QString& message);

  ManagedObjectContext& context_;
  RequestSlot reads_{this};
  std::optional<SidebarItem> item_;
  FetchRequest request_;
  bool loaded_ = false;
  std::optional<QString> loadFailure_;
  QList<ObjectID> fetched_;
  QList<CollectionSetRow> rows_;
  PriceNote priceNote_;
};

}  // namespace pellworth
