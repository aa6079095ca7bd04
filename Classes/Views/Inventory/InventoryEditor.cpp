/*
 * Builds the form for one set copy and keeps its controls and the view model's InventoryForm in
 * step. User edits travel from a control's signal through edit() into the model, and the form that
 * results goes to showEdited(). In the other direction, the model's loaded and followed signals
 * run fill(), which writes the form back into the controls with signals held. The six condition
 * pickers are known only by their position in conditions_, so build(), connectEdits() and fill()
 * have to agree on that order.
 */
#include "Views/Inventory/InventoryEditor.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"
#include "Views/Inventory/Capsules.h"
#include "Views/Inventory/EditorFields.h"
#include "Views/Shell/ShellAlerts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pellworth {

using namespace EditorFields;

InventoryEditor::InventoryEditor(ManagedObjectContext& context, UserDefaults& defaults, QWidget* parent)
    : InventoryEditor(new InventoryEditorViewModel(context, defaults, nullptr), parent) {}

InventoryEditor::InventoryEditor(InventoryEditorViewModel* model, QWidget* parent)
    : CopyEditorView(*model,
                     {"detail.inventory.saveWaiting", "detail.inventory.copyGone", "detail.inventory.readFailed.title",
                      "detail.inventory.saveFailed.title", "inventory.changeFailed.title"},
                     parent),
      model_(model) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the form lays out to the width it gets
  // The order matters: connectEdits() dereferences the controls that build() creates. The closing
  // fill() shows what the model already holds, without waiting for its next signal.
  build();
  connectEdits();
  connect(model_, &InventoryEditorViewModel::loaded, this, &InventoryEditor::fill);
  connect(model_, &InventoryEditorViewModel::followed, this, &InventoryEditor::fill);
  fill();
}

// Called from this destructor because the object is still a whole InventoryEditor here; once a
// base destructor runs, virtual calls no longer reach this class.
InventoryEditor::~InventoryEditor() { saveAndStopFollowing(); }

void InventoryEditor::build() {
  QVBoxLayout* column = this->column();
  QFormLayout* reference = section(column, "detail.inventory.reference");
  reference_ = textField(text("detail.inventory.referencePlaceholder"));
  reference->addRow(text("detail.inventory.referenceID"), reference_);

  const auto edit = [this](const auto& change) { this->edit(change); };
  makeAcquisitionSection<InventoryForm>(edit);

  QFormLayout* condition = section(column, "detail.inventory.condition");
  // The position is the picker's identity: 0 overall, 1 completeness, 2 box, 3 instructions, 4
  // built status, 5 stickers. A picker moved or inserted here needs the same change in the switch
  // of connectEdits() and in fill(), or a choice lands in another field.
  conditions_ = {enumPicker<OverallCondition>(text("detail.inventory.overall")),
                 enumPicker<SetCompleteness>(text("detail.inventory.completeness")),
                 enumPicker<BoxCondition>(text("detail.inventory.box")),
                 enumPicker<InstructionsCondition>(text("detail.inventory.instructions")),
                 enumPicker<BuiltStatus>(text("detail.inventory.builtStatus")),
                 enumPicker<StickerStatus>(text("detail.inventory.stickers"))};
  // The accessible name given to enumPicker() doubles as the row's label, so the two can't drift
  // apart.
  for (QComboBox* picker : conditions_) condition->addRow(picker->accessibleName(), picker);

  makeDisposalSection<InventoryForm>(edit);

  QFormLayout* notes = section(column, "detail.inventory.notes");
  notes_ = notesEditor();
  notes->addRow(notes_);

  QFormLayout* actions = section(column, nullptr);
  trash_ = trashButton(actions);
  column->addStretch(1);
}

void InventoryEditor::edit(const std::function<void(InventoryForm&)>& change) {
  // The model takes the change first, so that showEdited() reads the form with the change applied.
  model_->edit(change);
  showEdited(model_->form());
}

void InventoryEditor::connectEdits() {
  const auto edit = [this](const auto& change) { this->edit(change); };
  // textEdited fires for typing but not for setText(), so filling the field is not taken for an
  // edit.
  connect(reference_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](InventoryForm& form) { form.referenceID = value; }); });
  for (int index = 0; index < conditions_.size(); ++index) {
    // The index is captured by value because the loop variable is gone when the signal arrives.
    // The activated signal reports a user's choice, not setCurrentIndex().
    connect(conditions_[index], &QComboBox::activated, this, [this, edit, index] {
      const QComboBox* picker = conditions_[index];
      edit([&](InventoryForm& form) {
        switch (index) {
          case 0: form.overallCondition = pickedCase<OverallCondition>(picker); break;
          case 1: form.completeness = pickedCase<SetCompleteness>(picker); break;
          case 2: form.boxCondition = pickedCase<BoxCondition>(picker); break;
          case 3: form.instructionsCondition = pickedCase<InstructionsCondition>(picker); break;
          case 4: form.builtStatus = pickedCase<BuiltStatus>(picker); break;
          // Takes index 5, the sticker picker; a seventh picker would also end up here without a
          // case of its own.
          default: form.stickerStatus = pickedCase<StickerStatus>(picker); break;
        }
      });
    });
  }
  connect(notes_, &QPlainTextEdit::textChanged, this, [this, edit] {
    // QPlainTextEdit has no signal for user edits alone, and textChanged also follows
    // setPlainText(). Comparing with the form drops a change that brings no new text.
    const QString value = notes_->toPlainText();
    if (value != model_->form().notes) edit([&](InventoryForm& form) { form.notes = value; });
  });
  connect(trash_, &QPushButton::clicked, this, &InventoryEditor::moveToTrash);
}

void InventoryEditor::setBrickSet(const std::optional<ObjectID>& copy) { model_->setBrickSet(copy); }

// Shows the form's values; the controls announce nothing while they are filled.
void InventoryEditor::fill() {
  const InventoryForm& form = model_->form();
  // The blockers work for as long as this named value lives, which is until fill() returns; as an
  // unnamed temporary they would be released before the first field is filled.
  const auto quiet = quieted({reference_, notes_, conditions_[0], conditions_[1], conditions_[2], conditions_[3],
                              conditions_[4], conditions_[5]});
  showText(reference_, form.referenceID);
  fillAcquisition(form);
  fillDisposal(form);
  showCase(conditions_[0], form.overallCondition);
  showCase(conditions_[1], form.completeness);
  showCase(conditions_[2], form.boxCondition);
  showCase(conditions_[3], form.instructionsCondition);
  showCase(conditions_[4], form.builtStatus);
  showCase(conditions_[5], form.stickerStatus);
  // setPlainText() resets the cursor and the undo history, so equal text is left alone.
  if (notes_->toPlainText() != form.notes) notes_->setPlainText(form.notes);
  updateRows(form);
  // With no copy chosen the whole editor is turned off, so nothing can be typed into an empty
  // form.
  setEnabled(model_->brickSet().has_value());
  showState();
}

}  // namespace pellworth
