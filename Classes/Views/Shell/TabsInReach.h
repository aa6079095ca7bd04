#pragma once

class QTabWidget;

namespace pellworth {

// Keeps every tab of a page in a narrow detail column in reach: where the names do not fit whole
// they are shortened with an ellipsis (the whole name shows as the tab's tool tip) instead of
// hiding the last tabs behind scroll arrows. Call once the tabs are added.
void keepTabsInReach(QTabWidget& tabs);

}  // namespace pellworth
