#pragma once

#include "ObjectStore/ObjectID.h"
#include "Views/Inventory/CopyEditorView.h"

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pellworth {

struct InventoryForm;
class InventoryEditorViewModel;
class ManagedObjectContext;
class UserDefaults;

// The form that edits one owned copy: reference, acquisition (with price and currency), the six
// conditions, disposal and notes. It has no save button: the view model saves 300 ms after the
// last change. The fields follow the store where the user has not changed them; a save that waits
// for the store is said above the form, a refused one is shown over the window with the fields
// put back, and a copy deleted elsewhere is said there with the form turned off.
class InventoryEditor : public CopyEditorView {
  Q_OBJECT

 public:
  InventoryEditor(ManagedObjectContext& context, UserDefaults& defaults, QWidget* parent = nullptr);
  ~InventoryEditor() override;

  // Saves a pending edit of the shown copy first, then shows this one.
  void setBrickSet(const std::optional<ObjectID>& copy);
  InventoryEditorViewModel* viewModel() const { return model_; }

  // Parts, for tests.
  QLineEdit* referenceField() const { return reference_; }
  QComboBox* conditionPicker(int index) const { return conditions_.value(index); }
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* moveToTrashButton() const { return trash_; }

 private:
  InventoryEditor(InventoryEditorViewModel* model, QWidget* parent);
  void build();
  void fill();
  void connectEdits();
  void edit(const std::function<void(InventoryForm&)>& change);

  InventoryEditorViewModel* model_;
  QLineEdit* reference_ = nullptr;
  QList<QComboBox*> conditions_;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* trash_ = nullptr;
};

}  // namespace pellworth
