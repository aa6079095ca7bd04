#pragma once

#include "ObjectStore/ObjectID.h"
#include "Views/Inventory/PriceField.h"

#include <QScrollArea>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace pellworth {

class ManagedObjectContext;
struct MinifigInstanceForm;
class MinifigInstanceEditorViewModel;
class UserDefaults;

// The form that edits one minifigure copy: where it came from, and for a loose copy its
// reference, acquisition (with price and currency), disposal and the move to the trash; for every
// copy its condition and notes. It has no save button: the view model saves 300 ms after the last
// change. The fields follow the store where the user has not changed them; a save that waits for
// the store is said above the form, a refused one is shown over the window with the fields put
// back, and a copy deleted elsewhere is said there with the form turned off.
//
// Built at once, or one section per event-loop turn (each shown with its values and edits as it
// comes) so that no turn makes, styles and paints the whole form; `built` then says it is whole.
class MinifigInstanceEditor : public QScrollArea {
  Q_OBJECT

 public:
  enum class Building { atOnce, overTurns };

  MinifigInstanceEditor(ManagedObjectContext& context, UserDefaults& defaults, QWidget* parent = nullptr,
                        const QLocale& locale = QLocale(), Building building = Building::atOnce);
  // Saves a pending edit while the editor can still report a failure.
  ~MinifigInstanceEditor() override;

  // Saves a pending edit of the shown copy first, then shows this one.
  void setItem(const std::optional<ObjectID>& item);
  MinifigInstanceEditorViewModel* viewModel() const { return model_; }
  // Whether every section is there and shows the copy's values.
  bool isBuilt() const { return madeSections_ == kSections; }

  // Parts, for tests.
  QLabel* sourceLabel() const { return sourceTitle_; }
  QLabel* sourceValue() const { return sourceValue_; }
  QWidget* disposedWithSetRow() const { return disposedWithSet_; }
  QLineEdit* referenceField() const { return reference_; }
  QComboBox* acquisitionPicker() const { return acquisitionType_; }
  PriceField* pricePaidField() const { return pricePaid_; }
  QComboBox* priceCurrencyPicker() const { return priceCurrency_; }
  QDateEdit* acquisitionDateField() const { return acquisitionDate_; }
  QLineEdit* sourceField() const { return source_; }
  QComboBox* conditionPicker() const { return condition_; }
  QCheckBox* disposedSwitch() const { return disposed_; }
  QComboBox* disposalPicker() const { return disposalType_; }
  QDateEdit* disposalDateField() const { return disposalDate_; }
  PriceField* salePriceField() const { return salePrice_; }
  QComboBox* saleCurrencyPicker() const { return disposalCurrency_; }
  QLineEdit* disposalNotesField() const { return disposalNotes_; }
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* moveToTrashButton() const { return trash_; }
  // Whether the field's row is shown, its section included.
  bool isRowShown(QWidget* field) const;

 signals:
  void movedToTrash();
  void built();

 private:
  static constexpr int kSections = 6;

  void buildNextSectionLater();
  void buildSection();
  void buildSource();
  void buildReference();
  void buildAcquisition();
  void buildCondition();
  void buildDisposal();
  void buildNotesAndActions();
  void edit(const std::function<void(MinifigInstanceForm&)>& change);
  void fill();
  void fillSection(int section);
  void showState();
  void updateRows();
  void moveToTrash();

  MinifigInstanceEditorViewModel* model_;
  QVBoxLayout* column_ = nullptr;
  QSpacerItem* stretch_ = nullptr;
  int madeSections_ = 0;
  QLabel* waiting_ = nullptr;
  QLabel* gone_ = nullptr;
  QLabel* sourceTitle_ = nullptr;
  QLabel* sourceValue_ = nullptr;
  QWidget* disposedWithSet_ = nullptr;
  QFormLayout* sourceForm_ = nullptr;
  QGroupBox* referenceBox_ = nullptr;
  QGroupBox* acquisitionBox_ = nullptr;
  QGroupBox* disposalBox_ = nullptr;
  QGroupBox* actionsBox_ = nullptr;
  QFormLayout* acquisitionForm_ = nullptr;
  QFormLayout* disposalForm_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QComboBox* acquisitionType_ = nullptr;
  QWidget* pricePaidRow_ = nullptr;
  PriceField* pricePaid_ = nullptr;
  QComboBox* priceCurrency_ = nullptr;
  QDateEdit* acquisitionDate_ = nullptr;
  QLineEdit* source_ = nullptr;
  QComboBox* condition_ = nullptr;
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
