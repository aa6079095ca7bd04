#pragma once

#include "Views/Identify/IdentifySection.h"

class QPushButton;
class QVBoxLayout;

namespace pellworth {

class IdentifyPartFilterRow;
class IdentifySetViewModel;

// The parts section of the identify-a-set form: buttons that open the part and minifigure
// pickers, and one row per filter of the model, in the order added.
class IdentifyPartFiltersSection : public IdentifySection {
  Q_OBJECT

 public:
  explicit IdentifyPartFiltersSection(IdentifySetViewModel* model, QWidget* parent = nullptr);

  // Follows the model's filters: a row per filter, quantities brought up to date.
  void showFilters();
  QList<IdentifyPartFilterRow*> rows() const;
  QPushButton* addPartButton() const { return addPart_; }
  QPushButton* addMinifigButton() const { return addMinifig_; }

 private:
  IdentifySetViewModel* model_;
  QPushButton* addPart_;
  QPushButton* addMinifig_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
};

}  // namespace pellworth
