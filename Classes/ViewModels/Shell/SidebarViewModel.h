#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/SidebarItem.h"

#include <QObject>

#include <optional>

namespace pellworth {

class NotificationCenter;
class UserDefaults;

// The state behind one main window's sidebar: its selection, restored at construction from the
// last selection of any window ("sidebar.lastSelectedItem"), and the catalog's theme tree and part
// categories, loaded off the main thread at construction and after every catalog rebuild.
class SidebarViewModel : public QObject {
  Q_OBJECT

 public:
  using ThemeNode = RebrickableCatalog::ThemeNode;
  using PartCategory = RebrickableCatalog::CatalogPartCategoryResult;

  SidebarViewModel(UserDefaults& defaults, SidebarItemLookup lookup, CatalogSource catalog = {},
                   NotificationCenter* notifications = nullptr, QObject* parent = nullptr);

  const std::optional<SidebarItem>& selectedItem() const { return selectedItem_; }
  // Stores the item and tells observers only when it differs from the current one.
  void setSelectedItem(const std::optional<SidebarItem>& item);

  const QList<ThemeNode>& themeTree() const { return themeTree_; }
  const QList<PartCategory>& partCategories() const { return partCategories_; }
  const SidebarItemLookup& lookup() const { return lookup_; }

  // Loads both lists again from the catalog (a later load supersedes an earlier one).
  void loadCatalogTree();

 signals:
  void selectedItemChanged();
  void catalogTreeChanged();

 private:
  SidebarItemLookup lookup_;
  CatalogSource catalog_;
  RequestSlot treeLoad_{this};
  std::optional<SidebarItem> selectedItem_;
  QList<ThemeNode> themeTree_;
  QList<PartCategory> partCategories_;
};

}  // namespace pellworth
