/*
 * Builds the name lookups used to restore a stored navigation item, answering none whenever the
 * catalog, the store or the record is not there.
 */
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/Shell/SidebarItem.h"

namespace pellworth {

SidebarItemLookup SidebarItemLookup::make(std::function<std::shared_ptr<RebrickableCatalog>()> catalog,
                                          ManagedObjectContext* viewContext) {
  SidebarItemLookup lookup;
  lookup.partCategoryName = [catalog](int id) -> std::optional<QString> {
    // The catalog is asked for on each call, so one opened later is found; the local shared
    // pointer keeps it alive until the name is read.
    const auto open = catalog ? catalog() : nullptr;
    return open ? open->partCategoryName(id) : std::nullopt;
  };
  lookup.themeName = [catalog](int id) -> std::optional<QString> {
    const auto open = catalog ? catalog() : nullptr;
    const auto theme = open ? open->theme(id) : std::nullopt;
    return theme ? std::optional<QString>(theme->name) : std::nullopt;
  };
  // Without a context the function stays empty, which fromID tests before calling. The pointer is
  // captured as it is, so the context must outlive the lookup.
  if (viewContext) {
    lookup.smartCollectionName = [viewContext](const QUuid& id) -> std::optional<QString> {
      const ObjectPtr collection = ShellStore::smartCollection(*viewContext, id);
      return collection ? ShellStore::text(*collection, QStringLiteral("name")) : std::nullopt;
    };
  }
  return lookup;
}

}  // namespace pellworth
