#pragma once

#include "ViewModels/Inventory/InventoryRowContent.h"
#include "Views/Inventory/CopyRowDelegate.h"

namespace pellworth {

// One row of a set's copy list: condition badge, how and when acquired, source, price paid, built
// capsule, "Disposed" capsule and the checklist's mark (complete) or ratio capsule (started).
CopyRowLook inventoryRowLook(const InventoryRowContent& content);

}  // namespace pellworth
