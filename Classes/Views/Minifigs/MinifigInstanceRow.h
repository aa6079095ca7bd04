#pragma once

#include "Views/Inventory/RowSelectionColors.h"

#include <QWidget>

namespace pellworth {

class MinifigCollectionItem;

// One row of a figure's copy list: the favourite star, where the copy came from and when it was
// acquired, the price paid, the condition badge and the "Disposed" capsule, as the copy was when
// the row was made.
class MinifigInstanceRow : public QWidget {
  Q_OBJECT

 public:
  explicit MinifigInstanceRow(const MinifigCollectionItem& instance, QWidget* parent = nullptr);
  // Draws the row's texts and capsules in the selection's text colour while it is selected.
  void setSelected(bool selected);

 private:
  RowSelectionColors colours_;
};

}  // namespace pellworth
