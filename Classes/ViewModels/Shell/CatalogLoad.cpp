/*
 * Supplies the catalog source that asks for the shared catalog on each call.
 */
#include "ViewModels/Shell/CatalogLoad.h"

namespace pellworth {

CatalogSource sharedCatalogSource() {
  return [] { return RebrickableCatalog::shared(); };
}

}  // namespace pellworth
