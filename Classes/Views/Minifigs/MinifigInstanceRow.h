#pragma once

#include "Views/Inventory/CopyRowDelegate.h"

namespace pellworth {

class MinifigCollectionItem;

// One row of a figure's copy list: the favourite star, where the copy came from and when it was
// acquired, the price paid, the condition badge and the "Disposed" capsule.
CopyRowLook minifigInstanceRowLook(const MinifigCollectionItem& instance);

}  // namespace pellworth
