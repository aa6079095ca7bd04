#include "ViewModels/Shell/SidebarItem.h"

namespace pellworth {

// The catalog and the collection store are asked once they are part of the application; until
// then every payload item is rebuilt with the empty name.
SidebarItemLookup SidebarItemLookup::standard() { return {}; }

}  // namespace pellworth
