#pragma once

#include "ViewModels/Shell/ColumnRouting.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "ViewModels/Shell/StoredState.h"

#include <QObject>

#include <functional>
#include <memory>

namespace pellworth {

class UserDefaults;

// The navigation state of one main window: its sidebar selection (stored per window and as the
// last selection of any window), the detail selections and the flags that menu commands raise.
// Main thread only.
class ContentViewModel : public QObject {
  Q_OBJECT

 public:
  struct Environment {
    UserDefaults* defaults = nullptr;
    SidebarItemLookup lookup;
    // Whether the collection holds no owned copy at all (trashed ones count); a failed count
    // counts as empty.
    std::function<bool()> collectionIsEmpty;
    // Whether a catalog database is open.
    std::function<bool()> catalogIsOpen;
  };

  ContentViewModel(SceneStorage scene, Environment environment, QObject* parent = nullptr);

  SidebarViewModel* sidebarVM() const { return sidebarVM_; }
  const SceneStorage& scene() const { return scene_; }

  // This window's stored selection ("sidebar.selectedItem", "all_sets" when none).
  QString persistedSidebarItem() const;

  // When the window is shown: rebuilds the stored selection (a new user with an empty collection
  // and an open catalog starts in the catalog) and applies it.
  void restoreSelection();
  // After every change of the sidebar selection: stores its id here and as the last selection of
  // any window, then applies it.
  void persistSelection();
  // Applies the sidebar selection to the detail selections and the lists.
  void handleSelectionChange();

  // The domain id of the smart collection being shown (set by its loading), none otherwise.
  const std::optional<QString>& currentSmartCollectionDomainID() const { return currentSmartCollectionDomainID_; }
  // Which detail selections are set, and the identity of the page that shows one (a new
  // identity makes a new page).
  DetailSelections detailSelections() const;
  QString detailIdentity(DetailPlace place) const;

  // Command-F: the set list moves the keyboard focus into its search field on every change.
  bool searchFocusTrigger() const { return searchFocusTrigger_; }
  void toggleSearchFocusTrigger();

 signals:
  void searchFocusTriggerChanged(bool value);
  void selectionApplied();
  void detailSelectionChanged();

 private:
  SceneStorage scene_;
  Environment environment_;
  SidebarViewModel* sidebarVM_;
  bool restoring_ = false;
  bool searchFocusTrigger_ = false;
  std::optional<QString> currentSmartCollectionDomainID_;
};

}  // namespace pellworth
