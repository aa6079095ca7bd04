#pragma once

#include "ObjectStore/ObjectID.h"
#include "Views/Inventory/PriceField.h"

#include <QScrollArea>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pellworth {

class InventoryEditorViewModel;
class ManagedObjectContext;
class UserDefaults;

// The form that edits one owned copy: reference, acquisition (with price and currency), the six
// conditions, disposal and notes. It has no save button: the view model saves 300 ms after the
// last change. The fields follow the store where the user has not changed them; a save that waits
// for the store is said above the form, a refused one is shown over the window with the fields
// put back, and a copy deleted elsewhere is said there with the form turned off.
class InventoryEditor : public QScrollArea {
  Q_OBJECT

 public:
  InventoryEditor(ManagedObjectContext& context, UserDefaults& defaults, QWidget* parent = nullptr);
  // Saves a pending edit while the editor can still report a failure.
  ~InventoryEditor() override;

  // Saves a pending edit of the shown copy first, then shows this one.
  void setBrickSet(const std::optional<ObjectID>& copy);
  InventoryEditorViewModel* viewModel() const { return model_; }

  // Parts, for tests.
  QLineEdit* referenceField() const { return reference_; }
  QComboBox* acquisitionPicker() const { return acquisitionType_; }
  PriceField* pricePaidField() const { return pricePaid_; }
  QComboBox* priceCurrencyPicker() const { return priceCurrency_; }
  QDateEdit* acquisitionDateField() const { return acquisitionDate_; }
  QLineEdit* sourceField() const { return source_; }
  QComboBox* conditionPicker(int index) const { return conditions_.value(index); }
  QCheckBox* disposedSwitch() const { return disposed_; }
  QComboBox* disposalPicker() const { return disposalType_; }
  QDateEdit* disposalDateField() const { return disposalDate_; }
  PriceField* salePriceField() const { return salePrice_; }
  QComboBox* saleCurrencyPicker() const { return disposalCurrency_; }
  QLineEdit* disposalNotesField() const { return disposalNotes_; }
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* moveToTrashButton() const { return trash_; }
  bool isRowShown(QWidget* field) const;

 signals:
  void movedToTrash();

 private:
  void build();
  void fill();
  void showState();
  void updateRows();
  void connectEdits();
  void moveToTrash();

  InventoryEditorViewModel* model_;
  QLabel* waiting_ = nullptr;
  QLabel* gone_ = nullptr;
  QFormLayout* acquisitionForm_ = nullptr;
  QFormLayout* disposalForm_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QComboBox* acquisitionType_ = nullptr;
  QWidget* pricePaidRow_ = nullptr;
  PriceField* pricePaid_ = nullptr;
  QComboBox* priceCurrency_ = nullptr;
  QDateEdit* acquisitionDate_ = nullptr;
  QLineEdit* source_ = nullptr;
  QList<QComboBox*> conditions_;
  QCheckBox* disposed_ = nullptr;
  QComboBox* disposalType_ = nullptr;
  QDateEdit* disposalDate_ = nullptr;
  QWidget* salePriceRow_ = nullptr;
  PriceField* salePrice_ = nullptr;
  QComboBox* disposalCurrency_ = nullptr;
  QLineEdit* disposalNotes_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* trash_ = nullptr;
};

}  // namespace pellworth
