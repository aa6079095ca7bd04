#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterField.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QHBoxLayout;

namespace pellworth {

class RuleValueEditor;

// One rule of the editor: field picker, operator picker and value control, and a remove
// button. A part or minifigure pick shows as a summary that can only be removed. A change of
// field or operator resets what no longer fits; every change is reported through changed().
class ConditionRowView : public QWidget {
  Q_OBJECT

 public:
  ConditionRowView(const FilterCondition& rule, const QList<FilterField>& fields,
                   std::shared_ptr<RebrickableCatalog> catalog, bool removable, QWidget* parent = nullptr);

  const FilterCondition& condition() const { return rule_; }

  QComboBox* fieldPicker() const { return fieldPicker_; }
  QComboBox* operatorPicker() const { return operatorPicker_; }
  RuleValueEditor* valueEditor() const { return valueEditor_; }

 signals:
  void changed();
  void removeRequested();

 private:
  void rebuild();
  void buildEditingForm(QHBoxLayout* layout);
  QWidget* inventorySummary(const FilterField& field) const;
  void pickField(int index);
  void pickOperator(int index);

  FilterCondition rule_;
  QList<FilterField> fields_;
  std::shared_ptr<RebrickableCatalog> catalog_;
  bool removable_;
  QWidget* content_ = nullptr;
  QComboBox* fieldPicker_ = nullptr;
  QComboBox* operatorPicker_ = nullptr;
  RuleValueEditor* valueEditor_ = nullptr;
};

}  // namespace pellworth
