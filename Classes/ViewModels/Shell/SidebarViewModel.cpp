#include "ViewModels/Shell/SidebarViewModel.h"

#include "UserDefaults.h"

namespace pellworth {

SidebarViewModel::SidebarViewModel(UserDefaults& defaults, SidebarItemLookup lookup, QObject* parent)
    : QObject(parent), lookup_(std::move(lookup)) {
  const QString stored = defaults.get<QString>(QStringLiteral("sidebar.lastSelectedItem")).value_or(QStringLiteral("all_sets"));
  setSelectedItem(SidebarItem::fromID(stored, lookup_).value_or(SidebarItem::Kind::allSets));
}

void SidebarViewModel::setSelectedItem(const std::optional<SidebarItem>& item) {
  if (item == selectedItem_) return;
  selectedItem_ = item;
  emit selectedItemChanged();
}

}  // namespace pellworth
