/*
 * Shows the inventory's status options as a list whose selection mirrors one user-defaults value.
 * A selection by the user is written to the defaults, and a change of that key from elsewhere
 * comes back through valueChanged and reselects the row. The applying_ flag separates the two
 * directions, so a selection made by the code is not stored again.
 */
#include "Views/Inventory/InventoryFilterView.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "PlatformAdjustments.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryFilters.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace pellworth {

InventoryFilterView::InventoryFilterView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), defaults_(defaults), list_(new QListWidget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* title = new QLabel(localized(QStringLiteral("inventory.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  title->setContentsMargins(12, 10, 12, 8);
  layout->addWidget(title);
  for (const InventoryStatus::Option& option : InventoryStatus::options()) {
    // Passing list_ to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(iconImage(option.symbol), localized(option.key), list_);
    // The option's id is what gets stored and compared; the visible label is localized and would
    // change with the language.
    item->setData(Qt::UserRole, option.id);
  }
  list_->setFrameShape(QFrame::NoFrame);
  layout->addWidget(list_, 1);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (applying_) return;
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    defaults_.set(AppSettingsKeys::kInventoryStatusFilter,
                  selected.isEmpty() ? InventoryStatus::kAll : selected.first()->data(Qt::UserRole).toString());
  });
  connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
    if (key == AppSettingsKeys::kInventoryStatusFilter) showStoredFilter();
  });
  // The first display has no change signal to start it, so it is called directly.
  showStoredFilter();
}

// An unknown stored value selects no row (and filters like "all").
void InventoryFilterView::showStoredFilter() {
  const QString stored =
      defaults_.get<QString>(AppSettingsKeys::kInventoryStatusFilter).value_or(InventoryStatus::kAll);
  // Both clearSelection() and setSelected() can emit itemSelectionChanged. Without the flag, the
  // moment with no selection would store "all" over the value being shown.
  applying_ = true;
  list_->clearSelection();
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).toString() == stored) list_->item(row)->setSelected(true);
  }
  applying_ = false;
}

}  // namespace pellworth
