#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ObjectStore/ObjectID.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/StoreListModel.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pellworth {

class ManagedObjectContext;
class MinifigCollectionItem;
class NotificationCenter;

// The owned copies of one figure (neither wish-listed nor trashed; disposed ones count), oldest
// first, kept current from the store.
class OwnedMinifigListModel : public StoreListModel {
  Q_OBJECT

 public:
  OwnedMinifigListModel(ManagedObjectContext& context, const QString& figNum, QObject* parent = nullptr);
  std::shared_ptr<MinifigCollectionItem> item(int row) const;
};

// The state of one catalog minifigure's page: its owned copies and wishlist records, the
// selected copy and tab, the catalog's year range and the sets holding the figure (read off the
// main thread, as are the copies and records again after a change), and the page's actions. Every count is a number of records, never of quantities.
// Main thread only.
class MinifigDetailViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogMinifigResult = RebrickableCatalog::CatalogMinifigResult;
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;
  using Clock = std::function<QDateTime()>;

  enum class MinifigTab { overview, parts, inventory };

  struct Environment {
    ManagedObjectContext* viewContext = nullptr;
    CatalogSource catalog;                 // empty: the shared catalog
    Clock now;                             // empty: the system clock
    NotificationCenter* center = nullptr;  // none: the default centre
  };

  // What the catalog says around the figure.
  struct CatalogFacts {
    std::optional<QString> yearRangeText;
    QList<CatalogSetResult> containingSets;
  };

  MinifigDetailViewModel(CatalogMinifigResult minifig, Environment environment, QObject* parent = nullptr);

  const CatalogMinifigResult& minifig() const { return minifig_; }
  // None until the catalog has answered (and when there is no catalog, empty facts).
  const std::optional<CatalogFacts>& facts() const { return facts_; }

  // None without a collection store.
  OwnedMinifigListModel* ownedInstances() const { return owned_; }
  int ownedCount() const;
  bool isWishlisted() const { return wishlistCount_ > 0; }
  // Why the copies or the wishlist records could not be read; none while both read. The page
  // shows it rather than look empty, and the actions that depend on the failed read refuse.
  std::optional<QString> readFailure() const;

  MinifigTab selectedTab() const { return selectedTab_; }
  void setSelectedTab(MinifigTab tab);
  // The tabs shown: the copies tab only while a copy is owned.
  QList<MinifigTab> tabs() const;

  const std::optional<ObjectID>& selectedInstanceID() const { return selectedInstanceID_; }
  void setSelectedInstanceID(const std::optional<ObjectID>& id);
  // The owned copy with the selected id; none when nothing is selected or it left the list.
  std::shared_ptr<MinifigCollectionItem> selectedInstance() const;
  // Selects the oldest copy when none is selected.
  void selectFirstCopy();

  // Each action saves at once and returns the reason when the save failed (nothing is kept
  // then), none on success.
  // A new loose copy of the figure, selected.
  std::optional<QString> addCopy();
  // Puts the figure on the wishlist, or deletes its first wishlist record.
  std::optional<QString> toggleWishlist();
  std::optional<QString> toggleFavorite(const ObjectID& copy);
  // Trashes a copy; clears the selection when it was the selected one.
  std::optional<QString> moveToTrash(const ObjectID& copy);
  // Asks the main window to show the set.
  void openSet(const CatalogSetResult& set, const QString& scene = {}) const;

  // The first year, or "first–last" (en dash, no spaces); none without a range.
  static std::optional<QString> yearRangeText(const std::optional<RebrickableCatalog::YearRange>& range);
  // The catalog sets holding the figure in any inventory version, each once (the first row of a
  // repeated set number kept), in the containment query's order; numbers the catalog has no set
  // for are left out.
  static QList<CatalogSetResult> containingSets(const RebrickableCatalog& catalog, const QString& figNum);
  static CatalogFacts loadFacts(const RebrickableCatalog* catalog, const QString& figNum);

 signals:
  void factsChanged();
  void ownedCountChanged();
  void wishlistChanged();
  void readFailureChanged();
  void selectedTabChanged();
  void selectedInstanceIDChanged();

 private:
  std::shared_ptr<MinifigCollectionItem> ownedItem(const ObjectID& id) const;
  std::shared_ptr<MinifigCollectionItem> newItem() const;
  // Counts on this thread, for the page's first state and its actions.
  void recountWishlist();
  void recountWishlistInBackground();
  // The count of the records, or why it failed.
  void applyWishlistCount(const std::variant<int, QString>& counted);
  QDateTime now() const;

  const CatalogMinifigResult minifig_;
  const Environment environment_;
  OwnedMinifigListModel* owned_ = nullptr;
  int lastOwnedCount_ = 0;
  int wishlistCount_ = 0;
  std::optional<QString> wishlistReadFailure_;  // the last count of the records failed
  std::optional<CatalogFacts> facts_;
  MinifigTab selectedTab_ = MinifigTab::overview;
  std::optional<ObjectID> selectedInstanceID_;
  RequestSlot wishlistCounts_{this};
};

}  // namespace pellworth
