#pragma once

class QTabWidget;

namespace pellworth {

// Keeps every tab of a page in a narrow detail column in reach: where the names with their symbols
// do not fit whole the tabs drop their symbols, and where the names alone do not fit they are
// shortened with an ellipsis (the whole name shows as the tab's tool tip) instead of hiding the
// last tabs behind scroll arrows. Call once the tabs are added.
void keepTabsInReach(QTabWidget& tabs);

}  // namespace pellworth
