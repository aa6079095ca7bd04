/*
 * Builds a name row and one row per declared credential key, and keeps them in step with the view
 * model. Edits go to the model, and its changed signal runs showState(), which writes the model's
 * values, messages and button states back into the widgets. The model also decides when the sheet
 * may close: dismissRequested leads to accept(), while reject() asks it first if work is running.
 */
#include "Views/Settings/CredentialEditorSheet.h"

#include "Localization.h"
#include "ViewModels/Settings/CredentialEditorViewModel.h"
#include "Views/Settings/CredentialInputRow.h"
#include "Views/Settings/CredentialSheetParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

CredentialEditorSheet::CredentialEditorSheet(const PricingProviderInfo& providerInfo,
                                             const CredentialStore::CredentialPtr& existing, CredentialStore& store,
                                             PricingProviderRegistry& registry, QWidget* parent)
    : QDialog(parent), model_(new CredentialEditorViewModel(providerInfo, existing, store, registry, this)) {
  QVBoxLayout* layout = CredentialSheetParts::setUpSheet(this, *model_, {500, 460});

  form_ = new QWidget;
  auto* form = new QVBoxLayout(form_);
  form->setContentsMargins(20, 20, 20, 12);
  form->setSpacing(10);
  form->addLayout(CredentialSheetParts::makeProviderRow(providerInfo.displayName));

  // Runs only inside the constructor, so it may capture by reference; the connection it makes
  // lives on and therefore holds its own copy of the key.
  const auto addRow = [&](const QString& key, const QString& label, bool secret) {
    auto* row = new CredentialInputRow(label, secret);
    rows_.insert(key, row);
    form->addWidget(row);
    connect(row, &CredentialInputRow::left, this, [this, key] { model_->validateField(key); });
    return row;
  };
  auto* name = addRow(CredentialFormModel::kNameKey, localized(QStringLiteral("settings.apiKeys.editor.name")), false);
  connect(name, &CredentialInputRow::edited, model_, &CredentialFormModel::setName);
  for (const auto& field : providerInfo.credentialKeys) {
    auto* row = addRow(field.key, field.displayName(), field.isSecret);
    connect(row, &CredentialInputRow::edited, this,
            [this, key = field.key](const QString& text) { model_->setFieldValue(key, text); });
  }
  topLevelError_ = CredentialSheetParts::makeTopLevelErrorLabel();
  form->addWidget(topLevelError_);
  form->addStretch(1);
  layout->addWidget(form_, 1);

  CredentialSheetParts::addButtonBar(layout, cancelButton_, saveButton_);

  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(saveButton_, &QPushButton::clicked, model_, &CredentialEditorViewModel::save);
  connect(model_, &CredentialFormModel::changed, this, &CredentialEditorSheet::showState);
  connect(model_, &CredentialFormModel::dismissRequested, this, &QDialog::accept);
  // The Save button has no label until this first call.
  showState();
}

// The stored values are requested when the sheet appears, not while it is being built, and again
// on any later show event.
void CredentialEditorSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  model_->loadExistingValues();
}

// QDialog sends the closing of its window through here as well, so the same condition holds for
// the title bar's close button.
void CredentialEditorSheet::reject() {
  // Escape and Cancel stop the service's check; a running write is waited for.
  if (model_->isWorking() && !model_->cancelCheck()) return;
  QDialog::reject();
}

void CredentialEditorSheet::showState() {
  // Cancel and Save lie outside form_, so Cancel can stay usable while the inputs are locked.
  form_->setEnabled(!model_->isWorking());
  rows_.value(CredentialFormModel::kNameKey)->setText(model_->name());
  // Relies on the model listing the same keys the constructor made rows for; value() gives a null
  // pointer for a key without a row.
  for (const auto& field : model_->providerInfo().credentialKeys)
    rows_.value(field.key)->setText(model_->fieldValue(field.key));
  for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
    const auto& errors = model_->fieldErrors();
    // A row without an error gets nullopt, which clears the message of an earlier check.
    it.value()->setMessage(errors.contains(it.key()) ? std::optional(errors.value(it.key())) : std::nullopt);
  }
  CredentialSheetParts::showWorkingState(*model_, cancelButton_, saveButton_, topLevelError_);
}

}  // namespace pellworth
