#pragma once

#include "ObjectStore/ObjectID.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/ColumnRouting.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "ViewModels/Shell/StoredState.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class ManagedObjectContext;
class MinifigListViewModel;
class NotificationCenter;
class PartsBrowserViewModel;
class SetListViewModel;
class UserDefaults;

// The navigation state of one main window: its sidebar selection (stored per window and as the last
// selection of any window), the four detail selections, the list models behind the content column,
// and the handlers of the navigation requests of other windows. Main thread only.
class ContentViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;
  using CatalogMinifigResult = RebrickableCatalog::CatalogMinifigResult;
  using CatalogBrowsePartResult = RebrickableCatalog::CatalogBrowsePartResult;

  struct Environment {
    UserDefaults* defaults = nullptr;
    // The collection store's view context; none while no store is open.
    ManagedObjectContext* viewContext = nullptr;
    CatalogSource catalog;
    SidebarItemLookup lookup;
    NotificationCenter* notifications = nullptr;  // the default centre when none
    // Whether this is the frontmost main window, which takes the requests that name no window;
    // none: it is.
    std::function<bool()> isFrontmost;
  };

  static constexpr int kSmartSetLimit = 1000;
  static constexpr int kSmartMinifigLimit = 2000;
  static constexpr int kSmartPartLimit = 2000;

  ContentViewModel(SceneStorage scene, Environment environment, QObject* parent = nullptr);
  ~ContentViewModel() override;

  SidebarViewModel* sidebarVM() const { return sidebarVM_; }
  SetListViewModel* listVM() const { return listVM_; }
  MinifigListViewModel* minifigListVM() const { return minifigListVM_; }
  PartsBrowserViewModel* partsBrowserVM() const { return partsBrowserVM_; }
  const SceneStorage& scene() const { return scene_; }
  ManagedObjectContext* viewContext() const { return environment_.viewContext; }
  UserDefaults* defaults() const { return environment_.defaults; }
  const CatalogSource& catalogSource() const { return environment_.catalog; }

  // This window's stored selection ("sidebar.selectedItem", "all_sets" when none).
  QString persistedSidebarItem() const;

  // When the window is shown: rebuilds the stored selection (a new user with an empty collection
  // and an open catalog starts in the catalog) and applies it.
  void restoreSelection();
  // After every change of the sidebar selection: stores its id here and as the last selection of
  // any window, then applies it.
  void persistSelection();
  // Applies the sidebar selection: settles the detail selections, prepares the list behind the
  // item, and loads a smart collection with its catalog query off the main thread.
  void handleSelectionChange();

  // The domain id of the smart collection being shown (set by its loading), none otherwise.
  const std::optional<QString>& currentSmartCollectionDomainID() const { return currentSmartCollectionDomainID_; }

  // The detail selections. Setting one that is set clears the ones it excludes.
  const std::optional<ObjectID>& selectedBrickSet() const { return selectedBrickSet_; }
  const std::optional<CatalogSetResult>& selectedCatalogSet() const { return selectedCatalogSet_; }
  const std::optional<CatalogBrowsePartResult>& selectedCatalogPart() const { return selectedCatalogPart_; }
  const std::optional<CatalogMinifigResult>& selectedMinifig() const { return selectedMinifig_; }
  const std::optional<ObjectID>& pendingBrickSet() const { return pendingBrickSet_; }
  // A minifigure copy chosen in the trash (the trash's other rows are copies of sets); it and
  // the selected copy of a set exclude each other.
  const std::optional<ObjectID>& selectedTrashedMinifig() const { return selectedTrashedMinifig_; }
  void setSelectedBrickSet(const std::optional<ObjectID>& copy);
  void setSelectedTrashedMinifig(const std::optional<ObjectID>& figure);
  void setSelectedCatalogSet(const std::optional<CatalogSetResult>& set);
  void setSelectedCatalogPart(const std::optional<CatalogBrowsePartResult>& part);
  void setSelectedMinifig(const std::optional<CatalogMinifigResult>& minifig);
  void setPendingBrickSet(const std::optional<ObjectID>& copy);

  DetailSelections detailSelections() const;
  // The identity of the page that shows a detail place (a new identity makes a new page).
  QString detailIdentity(DetailPlace place) const;

  // The catalog set page's actions: show an owned copy of it (in the collection when the sidebar
  // is on the catalog), close the page, or show another set.
  void showOwnedCopy(const ObjectID& copy);
  void dismissCatalogSet();

  // The kinds of item the lists beside the detail column list.
  enum class ListedKind { ownedCopy, catalogSet, minifig, catalogPart };
  // The user changed the search or the filters of a list of `listed` items. A page of another kind
  // (reached from a page's link or another window) can never be listed, so it goes now; one of the
  // list's own kind goes once the new rows land without it (the list's `ListedSelection::Tracker`).
  void userQueryChanged(ListedKind listed);

  // The navigation requests of other windows (their notifications call these).
  void handleSmartCollectionCreated(const QVariantMap& userInfo);
  void handleSmartCollectionEdited();
  void handleNavigateToSet(const QVariantMap& userInfo);
  void handleNavigateToMinifig(const QVariantMap& userInfo);
  void handleNavigateToPart(const QVariantMap& userInfo);
  void handleCatalogDidUpdate();

  // Command-F: the set list focuses its search field.
  void toggleSearchFocusTrigger();

 signals:
  void selectionApplied();
  void detailSelectionChanged();

 private:
  void observeNotifications();
  bool isTrashedOutsideTheTrash(const ObjectID& copy) const;
  // The first-added untrashed copy of the same set as copy, if any.
  std::optional<ObjectID> untrashedCopyBeside(const ObjectID& copy) const;
  // Whether a request is this window's: the one it names, else the frontmost main window's.
  bool isAddressed(const QVariantMap& userInfo) const;
  void clearOtherSelections(const QString& kind);
  // Moves the window off the trash to `place`, with `copy` to select there; false when not on the trash.
  bool leaveTrashFor(SidebarItem::Kind place, const std::optional<ObjectID>& copy = std::nullopt);
  void loadSmartCollection(const QUuid& id);
  void applyCatalogSetList(const std::optional<int>& themeID, bool newlyAdded);
  std::shared_ptr<RebrickableCatalog> catalog() const;

  SceneStorage scene_;
  Environment environment_;
  SidebarViewModel* sidebarVM_;
  SetListViewModel* listVM_;
  MinifigListViewModel* minifigListVM_;
  PartsBrowserViewModel* partsBrowserVM_;
  bool restoring_ = false;
  std::optional<QString> currentSmartCollectionDomainID_;
  std::optional<ObjectID> selectedBrickSet_;
  std::optional<CatalogSetResult> selectedCatalogSet_;
  std::optional<CatalogBrowsePartResult> selectedCatalogPart_;
  std::optional<CatalogMinifigResult> selectedMinifig_;
  std::optional<ObjectID> pendingBrickSet_;
  std::optional<ObjectID> selectedTrashedMinifig_;
};

}  // namespace pellworth
