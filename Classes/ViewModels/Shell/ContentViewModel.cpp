#include "ViewModels/Shell/ContentViewModel.h"

#include "UserDefaults.h"

namespace pellworth {

namespace {
const QString selectedItemKey = QStringLiteral("sidebar.selectedItem");
const QString lastSelectedItemKey = QStringLiteral("sidebar.lastSelectedItem");
}  // namespace

ContentViewModel::ContentViewModel(SceneStorage scene, Environment environment, QObject* parent)
    : QObject(parent),
      scene_(std::move(scene)),
      environment_(std::move(environment)),
      sidebarVM_(new SidebarViewModel(*environment_.defaults, environment_.lookup, this)) {
  connect(sidebarVM_, &SidebarViewModel::selectedItemChanged, this, [this] {
    if (!restoring_) persistSelection();
  });
}

QString ContentViewModel::persistedSidebarItem() const {
  return scene_.get<QString>(selectedItemKey, QStringLiteral("all_sets"));
}

void ContentViewModel::restoreSelection() {
  SidebarItem item = SidebarItem::fromID(persistedSidebarItem(), environment_.lookup).value_or(SidebarItem::Kind::allSets);
  if (item.is(SidebarItem::Kind::allSets)) {
    const bool empty = environment_.collectionIsEmpty ? environment_.collectionIsEmpty() : true;
    const bool catalogOpen = environment_.catalogIsOpen && environment_.catalogIsOpen();
    if (empty && catalogOpen) item = SidebarItem(SidebarItem::Kind::catalogAll);
  }
  // Applied directly: the model may already hold this item, and then no change is announced.
  restoring_ = true;
  sidebarVM_->setSelectedItem(item);
  restoring_ = false;
  handleSelectionChange();
}

void ContentViewModel::persistSelection() {
  if (const auto& item = sidebarVM_->selectedItem()) {
    scene_.set(selectedItemKey, item->id());
    environment_.defaults->set(lastSelectedItemKey, item->id());
  }
  handleSelectionChange();
}

void ContentViewModel::handleSelectionChange() { emit selectionApplied(); }

DetailSelections ContentViewModel::detailSelections() const { return {}; }

QString ContentViewModel::detailIdentity(DetailPlace) const { return {}; }

void ContentViewModel::toggleSearchFocusTrigger() {
  searchFocusTrigger_ = !searchFocusTrigger_;
  emit searchFocusTriggerChanged(searchFocusTrigger_);
}

}  // namespace pellworth
