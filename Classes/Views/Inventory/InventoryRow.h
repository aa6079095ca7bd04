#pragma once

#include "ViewModels/Inventory/InventoryRowContent.h"
#include "Views/Inventory/RowSelectionColors.h"

#include <QWidget>

namespace pellworth {

class BrickSet;

// One row of a set's copy list: condition badge, how and when acquired, source, price paid, built
// capsule, "Disposed" capsule and the checklist badge, as the copy was when the row was made.
class InventoryRow : public QWidget {
  Q_OBJECT

 public:
  explicit InventoryRow(const BrickSet& instance, QWidget* parent = nullptr);
  const InventoryRowContent& content() const { return content_; }
  // The checklist element: the complete mark, the ratio capsule, or none without entries.
  QWidget* checklistBadge() const { return checklistBadge_; }
  // Draws the row's texts and capsules in the selection's text colour while it is selected.
  void setSelected(bool selected);

 private:
  QWidget* makeChecklistBadge();

  InventoryRowContent content_;
  QWidget* checklistBadge_ = nullptr;
  RowSelectionColors colours_;
};

}  // namespace pellworth
