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

#include <memory>
#include <vector>

namespace pellworth {

using namespace EditorFields;

InventoryEditor::InventoryEditor(ManagedObjectContext& context, UserDefaults& defaults, QWidget* parent)
    : QScrollArea(parent), model_(new InventoryEditorViewModel(context, defaults, this)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the form lays out to the width it gets
  build();
  connectEdits();
  connect(model_, &InventoryEditorViewModel::loaded, this, &InventoryEditor::fill);
  connect(model_, &InventoryEditorViewModel::followed, this, &InventoryEditor::fill);
  connect(model_, &InventoryEditorViewModel::waitingChanged, this, &InventoryEditor::showState);
  connect(model_, &InventoryEditorViewModel::gone, this, &InventoryEditor::showState);
  // A copy that could not be read leaves an empty form that takes no edits, and says why.
  connect(model_, &InventoryEditorViewModel::loaded, this, [this] {
    widget()->setEnabled(!model_->loadFailure());
    if (const auto& failure = model_->loadFailure())
      showInformation(window(), text("detail.inventory.readFailed.title"), *failure);
  });
  connect(model_, &InventoryEditorViewModel::saveFailed, this, [this](const QString& message) {
    showInformation(window(), text("detail.inventory.saveFailed.title"), message);
  });
  fill();
}

InventoryEditor::~InventoryEditor() {
  model_->flush();
  disconnect(model_, nullptr, this, nullptr);
}

void InventoryEditor::build() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  const QLocale& locale = model_->locale();
  waiting_ = formNote(column, "saveWaitingNote");
  waiting_->setText(text("detail.inventory.saveWaiting"));
  gone_ = formNote(column, "copyGoneNote");
  gone_->setText(text("detail.inventory.copyGone"));

  QFormLayout* reference = section(column, "detail.inventory.reference");
  reference_ = new QLineEdit;
  reference_->setPlaceholderText(text("detail.inventory.referencePlaceholder"));
  reference->addRow(text("detail.inventory.referenceID"), reference_);

  acquisitionForm_ = section(column, "detail.inventory.acquisition");
  acquisitionType_ = enumPicker<AcquisitionType>(text("detail.inventory.howAcquired"));
  acquisitionForm_->addRow(text("detail.inventory.howAcquired"), acquisitionType_);
  pricePaidRow_ = priceRow(pricePaid_, priceCurrency_, text("detail.inventory.pricePaid"), locale);
  acquisitionForm_->addRow(text("detail.inventory.pricePaid"), pricePaidRow_);
  acquisitionDate_ = datePicker(text("detail.inventory.date"));
  acquisitionForm_->addRow(text("detail.inventory.date"), acquisitionDate_);
  source_ = new QLineEdit;
  source_->setPlaceholderText(text("detail.inventory.sourcePrompt"));
  acquisitionForm_->addRow(text("detail.inventory.source"), source_);

  QFormLayout* condition = section(column, "detail.inventory.condition");
  conditions_ = {enumPicker<OverallCondition>(text("detail.inventory.overall")),
                 enumPicker<SetCompleteness>(text("detail.inventory.completeness")),
                 enumPicker<BoxCondition>(text("detail.inventory.box")),
                 enumPicker<InstructionsCondition>(text("detail.inventory.instructions")),
                 enumPicker<BuiltStatus>(text("detail.inventory.builtStatus")),
                 enumPicker<StickerStatus>(text("detail.inventory.stickers"))};
  for (QComboBox* picker : conditions_) condition->addRow(picker->accessibleName(), picker);

  disposalForm_ = section(column, "detail.inventory.disposal");
  disposed_ = new QCheckBox;
  disposed_->setAccessibleName(text("detail.inventory.disposed"));
  disposalForm_->addRow(text("detail.inventory.disposed"), disposed_);
  disposalType_ = enumPicker<DisposalType>(text("detail.inventory.how"));
  disposalForm_->addRow(text("detail.inventory.how"), disposalType_);
  disposalDate_ = datePicker(text("detail.inventory.date"));
  disposalForm_->addRow(text("detail.inventory.date"), disposalDate_);
  salePriceRow_ = priceRow(salePrice_, disposalCurrency_, text("detail.inventory.salePrice"), locale);
  disposalForm_->addRow(text("detail.inventory.salePrice"), salePriceRow_);
  disposalNotes_ = new QLineEdit;
  disposalForm_->addRow(text("detail.inventory.notes"), disposalNotes_);

  QFormLayout* notes = section(column, "detail.inventory.notes");
  notes_ = new QPlainTextEdit;
  notes_->setFixedHeight(80);
  notes_->setAccessibleName(text("detail.inventory.notes"));
  notes->addRow(notes_);

  QFormLayout* actions = section(column, nullptr);
  trash_ = trashButton(actions);
  column->addStretch(1);
  setWidget(content);
}

void InventoryEditor::connectEdits() {
  const auto edit = [this](auto change) {
    model_->edit(change);
    updateRows();
  };
  connect(reference_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](InventoryForm& form) { form.referenceID = value; }); });
  connectAcquisitionEdits<InventoryForm>(
      this, {acquisitionType_, pricePaid_, priceCurrency_, acquisitionDate_, source_}, edit);
  for (int index = 0; index < conditions_.size(); ++index) {
    connect(conditions_[index], &QComboBox::activated, this, [this, edit, index] {
      const QComboBox* picker = conditions_[index];
      edit([&](InventoryForm& form) {
        switch (index) {
          case 0: form.overallCondition = fromRawValue<OverallCondition>(picker->currentData().toString()); break;
          case 1: form.completeness = pickedCase<SetCompleteness>(picker); break;
          case 2: form.boxCondition = pickedCase<BoxCondition>(picker); break;
          case 3: form.instructionsCondition = pickedCase<InstructionsCondition>(picker); break;
          case 4: form.builtStatus = pickedCase<BuiltStatus>(picker); break;
          default: form.stickerStatus = pickedCase<StickerStatus>(picker); break;
        }
      });
      if (index == 0) {
        const QSignalBlocker blocker(conditions_[0]);
        showOptionalCase(conditions_[0], model_->form().overallCondition, overallConditionName(std::nullopt));
      }
    });
  }
  connect(disposed_, &QCheckBox::clicked, this,
          [edit](bool on) { edit([&](InventoryForm& form) { form.isDisposed = on; }); });
  connect(disposalType_, &QComboBox::activated, this, [this, edit] {
    edit([this](InventoryForm& form) { form.disposalType = pickedCase<DisposalType>(disposalType_); });
  });
  connect(disposalDate_, &QDateEdit::userDateChanged, this, [edit](QDate date) {
    edit([&](InventoryForm& form) { form.disposalDate = withDate(form.disposalDate, date); });
  });
  connect(salePrice_, &PriceField::taken, this,
          [edit](const QString& value) { edit([&](InventoryForm& form) { form.disposalPriceText = value; }); });
  connect(disposalCurrency_, &QComboBox::textActivated, this,
          [edit](const QString& code) { edit([&](InventoryForm& form) { form.disposalCurrency = code; }); });
  connect(disposalNotes_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](InventoryForm& form) { form.disposalNotes = value; }); });
  connect(notes_, &QPlainTextEdit::textChanged, this, [this, edit] {
    const QString value = notes_->toPlainText();
    if (value != model_->form().notes) edit([&](InventoryForm& form) { form.notes = value; });
  });
  connect(trash_, &QPushButton::clicked, this, &InventoryEditor::moveToTrash);
}

void InventoryEditor::setBrickSet(const std::optional<ObjectID>& copy) { model_->setBrickSet(copy); }

// Shows the form's values; the controls announce nothing while they are filled.
void InventoryEditor::fill() {
  const InventoryForm& form = model_->form();
  const QList<QObject*> controls{reference_,        acquisitionType_, pricePaid_,    priceCurrency_, acquisitionDate_,
                                 source_,           disposed_,        disposalType_, disposalDate_,  salePrice_,
                                 disposalCurrency_, disposalNotes_,   notes_};
  std::vector<std::unique_ptr<QSignalBlocker>> blocked;
  for (QObject* control : controls) blocked.push_back(std::make_unique<QSignalBlocker>(control));
  for (QComboBox* picker : conditions_) blocked.push_back(std::make_unique<QSignalBlocker>(picker));
  showText(reference_, form.referenceID);
  showAcquisition(AcquisitionFields{acquisitionType_, pricePaid_, priceCurrency_, acquisitionDate_, source_}, form);
  showOptionalCase(conditions_[0], form.overallCondition, overallConditionName(std::nullopt));
  showCase(conditions_[1], form.completeness);
  showCase(conditions_[2], form.boxCondition);
  showCase(conditions_[3], form.instructionsCondition);
  showCase(conditions_[4], form.builtStatus);
  showCase(conditions_[5], form.stickerStatus);
  showDisposal(DisposalFields{disposed_, disposalType_, disposalDate_, salePrice_, disposalCurrency_, disposalNotes_},
               form);
  if (notes_->toPlainText() != form.notes) notes_->setPlainText(form.notes);
  updateRows();
  setEnabled(model_->brickSet().has_value());
  showState();
}

// What the editor says above its form, and whether the form takes edits.
void InventoryEditor::showState() {
  waiting_->setVisible(model_->isWaiting() && !model_->isGone());
  gone_->setVisible(model_->isGone());
  enableSections(widget(), !model_->isGone());
}

void InventoryEditor::updateRows() {
  const InventoryForm& form = model_->form();
  const bool acquired = form.acquisitionType != AcquisitionType::unknown;
  for (QWidget* field : {pricePaidRow_, static_cast<QWidget*>(acquisitionDate_), static_cast<QWidget*>(source_)})
    acquisitionForm_->setRowVisible(field, acquired);
  for (QWidget* field : {static_cast<QWidget*>(disposalType_), static_cast<QWidget*>(disposalDate_),
                         static_cast<QWidget*>(disposalNotes_)})
    disposalForm_->setRowVisible(field, form.isDisposed);
  disposalForm_->setRowVisible(salePriceRow_, form.isDisposed && form.disposalType == DisposalType::sold);
}

bool InventoryEditor::isRowShown(QWidget* field) const {
  return isFormRowShown({acquisitionForm_, disposalForm_}, field);
}

void InventoryEditor::moveToTrash() {
  if (const auto error = model_->moveToTrash()) {
    showInformation(window(), localized(QStringLiteral("inventory.changeFailed.title")), *error);
    return;
  }
  emit movedToTrash();
}

}  // namespace pellworth
