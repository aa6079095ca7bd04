/*
 * Collects what the sidebar shows from three sources, the collection store, a user-defaults list
 * and the sidebar view model, and emits it as one value. A store change starts a timer, the timer
 * starts a recount on a worker, and its result replaces the cached store part before publishing.
 * Changes in the other two sources publish directly with the cached store part, so they cost no
 * store read.
 */
#include "ViewModels/Shell/SidebarContentModel.h"

#include "Model/AppSettingsKeys.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/WorkerContext.h"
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
  // A single shot with no delay fires once the event loop is reached again; further change signals
  // before that only restart it, so they share one recount.
  refreshTimer_.setInterval(0);
  connect(&refreshTimer_, &QTimer::timeout, this, &SidebarContentModel::recount);
  connect(sidebar_, &SidebarViewModel::catalogTreeChanged, this, &SidebarContentModel::publish);
  connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
    if (key == AppSettingsKeys::kCatalogNewlyAddedSetNumbers) publish();
  });
  if (viewContext_)
    connect(viewContext_, &ManagedObjectContext::objectsDidChange, &refreshTimer_, qOverload<>(&QTimer::start));
  refresh();
}

void SidebarContentModel::refresh() {
  // Comes before the read, because an earlier recount's older numbers must not replace the ones
  // read here.
  recounts_.supersede();
  if (viewContext_) store_ = readStore(*viewContext_, store_);
  publish();
}

SidebarContentModel::StoreContent SidebarContentModel::readStore(ManagedObjectContext& context,
                                                                 const StoreContent& last) {
  return {ShellStore::sidebarCounts(context, last.counts),
          ShellStore::smartCollectionRows(context).value_or(last.smartCollections)};
}

void SidebarContentModel::recount() {
  // Runs only from the timer, which is started only by a view context's signal, so the pointer is
  // not null here. The worker gets its own copy of store_ for the fallback values and does not
  // touch the member.
  recounts_.run(withWorkerContext(*viewContext_,
                                  [last = store_](ManagedObjectContext& reader) { return readStore(reader, last); }),
                [this](StoreContent read) {
                  store_ = std::move(read);
                  publish();
                });
}

void SidebarContentModel::publish() {
  SidebarContent content;
  content.counts = store_.counts;
  content.smartCollections = store_.smartCollections;
  content.newlyAddedCount =
      int(defaults_.get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers).value_or(QStringList{}).size());
  content.themes = sidebarThemes(sidebar_->themeTree());
  for (const auto& category : sidebar_->partCategories()) content.categories.append({category.id, category.name});
  // Stored before the signal, so a slot that calls content() sees the same value it was sent.
  content_ = content;
  emit contentChanged(content_);
}

}  // namespace pellworth
