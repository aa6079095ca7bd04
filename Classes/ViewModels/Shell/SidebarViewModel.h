#pragma once

#include "ViewModels/Shell/SidebarItem.h"

#include <QObject>

#include <optional>

namespace pellworth {

class UserDefaults;

// The state behind one main window's sidebar: its selection, restored at construction from the
// last selection of any window ("sidebar.lastSelectedItem").
class SidebarViewModel : public QObject {
  Q_OBJECT

 public:
  SidebarViewModel(UserDefaults& defaults, SidebarItemLookup lookup, QObject* parent = nullptr);

  const std::optional<SidebarItem>& selectedItem() const { return selectedItem_; }
  // Stores the item and tells observers only when it differs from the current one.
  void setSelectedItem(const std::optional<SidebarItem>& item);

  const SidebarItemLookup& lookup() const { return lookup_; }

 signals:
  void selectedItemChanged();

 private:
  SidebarItemLookup lookup_;
  std::optional<SidebarItem> selectedItem_;
};

}  // namespace pellworth
