#pragma once

#include "ObjectStore/ObjectID.h"
#include "Views/Inventory/CopyEditorView.h"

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
class MinifigInstanceEditor : public CopyEditorView {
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
  QComboBox* conditionPicker() const { return condition_; }
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* moveToTrashButton() const { return trash_; }

 signals:
  void built();

 private:
  static constexpr int kSections = 6;

  MinifigInstanceEditor(MinifigInstanceEditorViewModel* model, QWidget* parent, Building building);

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

  MinifigInstanceEditorViewModel* model_;
  QSpacerItem* stretch_ = nullptr;
  int madeSections_ = 0;
  QLabel* sourceTitle_ = nullptr;
  QLabel* sourceValue_ = nullptr;
  QWidget* disposedWithSet_ = nullptr;
  QFormLayout* sourceForm_ = nullptr;
  QGroupBox* referenceBox_ = nullptr;
  QGroupBox* actionsBox_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QComboBox* condition_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* trash_ = nullptr;
};

}  // namespace pellworth
