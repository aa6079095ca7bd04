/*
 * Restores one selection from the stored defaults and keeps a copy of the catalog's two lists,
 * refilled whenever the catalog announces an update. Each load fills both lists and then emits a
 * single signal, so whoever listens for it finds them belonging together.
 */
#include "ViewModels/Shell/SidebarViewModel.h"

#include "Model/AppSettingsKeys.h"
#include "NotificationCenter.h"
#include "Services/CatalogDatabaseService.h"
#include "UserDefaults.h"

namespace pellworth {

SidebarViewModel::SidebarViewModel(UserDefaults& defaults, SidebarItemLookup lookup, CatalogSource catalog,
                                   NotificationCenter* notifications, QObject* parent)
    : QObject(parent), lookup_(std::move(lookup)), catalog_(std::move(catalog)) {
  const QString stored =
      defaults.get<QString>(AppSettingsKeys::kSidebarLastSelectedItem).value_or(QStringLiteral("all_sets"));
  // An id that the lookup cannot turn into an item falls back to all sets, as does a start with
  // nothing stored.
  setSelectedItem(SidebarItem::fromID(stored, lookup_).value_or(SidebarItem::Kind::allSets));
  if (!catalog_) return;
  loadCatalogTree();
  NotificationCenter& center = notifications ? *notifications : NotificationCenter::defaultCenter();
  center.addObserver(CatalogDatabaseService::kDidUpdateNotification, this,
                     [this](const QVariantMap&) { loadCatalogTree(); });
}

void SidebarViewModel::setSelectedItem(const std::optional<SidebarItem>& item) {
  if (item == selectedItem_) return;
  selectedItem_ = item;
  emit selectedItemChanged();
}

void SidebarViewModel::loadCatalogTree() {
  struct Tree {
    QList<ThemeNode> themes;
    QList<PartCategory> categories;
  };
  // Without a catalog the lists keep what they hold.
  treeLoad_.run(
      [catalog = catalog_()]() -> std::optional<Tree> {
        // The catalog was obtained when the lambda was created, on the caller's side, so this part
        // works without touching members.
        if (!catalog) return std::nullopt;
        return Tree{catalog->themeTree(), catalog->partCategories()};
      },
      [this](std::optional<Tree> tree) {
        if (!tree) return;
        themeTree_ = tree->themes;
        partCategories_ = tree->categories;
        emit catalogTreeChanged();
      });
}

}  // namespace pellworth
