#pragma once

#include "AutocompleteTextField.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterField.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace pellworth {

// The value control of a rule row, chosen by the field's value type, the field (year, part
// category) and the operator. It shows a value of another kind through a fallback and writes a
// value of its own kind only when the user edits it. Catalog choices (categories, themes,
// colours, the span of set years) come from `catalog`, which may be null.
class RuleValueEditor : public QWidget {
  Q_OBJECT

 public:
  RuleValueEditor(const FilterCondition& rule, const FilterField& field, std::shared_ptr<RebrickableCatalog> catalog,
                  QWidget* parent = nullptr);

  const FilterValue& value() const { return value_; }
  // Takes a catalog name typed whole into the value field without picking it (Return, OK); false
  // when the typed text names none, which the field then says.
  bool takeTypedText();

  // Newest first; 1949 through this year without a catalog.
  static QList<int> yearChoices(const RebrickableCatalog* catalog);

 signals:
  void edited(const pellworth::FilterValue& value);

 private:
  void write(const FilterValue& value);
  QWidget* textField(const QString& titleKey, int width);
  QWidget* integerField(const QString& titleKey, qint64 value, int width, bool grouped,
                        std::function<void(qint64)> write);
  QWidget* numberField(const QString& titleKey, double value, int width, std::function<void(double)> write);
  QWidget* yearPicker(const QString& titleKey, qint64 value, std::function<void(qint64)> write);
  QWidget* optionsPicker(const QList<FilterPickerOption>& options);
  QWidget* autocomplete(const QList<AutocompleteTextField::Suggestion>& suggestions, const char* pickKey);
  void buildControl(const FilterCondition& rule, const FilterField& field);

  FilterValue value_;
  std::shared_ptr<RebrickableCatalog> catalog_;
  AutocompleteTextField* names_ = nullptr;  // the catalog-name field, when the value is one
  QString pickKey_;                         // what that field says of a text that names nothing
};

}  // namespace pellworth
