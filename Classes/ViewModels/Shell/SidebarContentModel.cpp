#include "ViewModels/Shell/SidebarContentModel.h"

#include "Model/AppSettingsKeys.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/Shell/SidebarViewModel.h"

namespace pellworth {

namespace {

QList<SidebarTheme> sidebarThemes(const QList<RebrickableCatalog::ThemeNode>& nodes) {
  QList<SidebarTheme> themes;
  themes.reserve(nodes.size());
  for (const auto& node : nodes) themes.append({node.id, node.name, sidebarThemes(node.children)});
  return themes;
}

}  // namespace

SidebarContentModel::SidebarContentModel(SidebarViewModel* sidebar, ManagedObjectContext* viewContext,
                                         UserDefaults& defaults, QObject* parent)
    : QObject(parent), sidebar_(sidebar), viewContext_(viewContext), defaults_(defaults) {
  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(0);
  connect(&refreshTimer_, &QTimer::timeout, this, &SidebarContentModel::refresh);
  connect(sidebar_, &SidebarViewModel::catalogTreeChanged, this, &SidebarContentModel::scheduleRefresh);
  connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
    if (key == AppSettingsKeys::kCatalogNewlyAddedSetNumbers) scheduleRefresh();
  });
  if (viewContext_)
    connect(viewContext_, &ManagedObjectContext::objectsDidChange, this, &SidebarContentModel::scheduleRefresh);
  refresh();
}

void SidebarContentModel::scheduleRefresh() { refreshTimer_.start(); }

void SidebarContentModel::refresh() {
  SidebarContent content;
  if (viewContext_) {
    content.counts = ShellStore::sidebarCounts(*viewContext_);
    content.smartCollections = ShellStore::smartCollectionRows(*viewContext_);
  }
  content.newlyAddedCount =
      int(defaults_.get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers).value_or(QStringList{}).size());
  content.themes = sidebarThemes(sidebar_->themeTree());
  for (const auto& category : sidebar_->partCategories()) content.categories.append({category.id, category.name});
  content_ = content;
  emit contentChanged(content_);
}

}  // namespace pellworth
