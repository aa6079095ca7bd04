#pragma once

#include "Providers/PricingProviderInfo.h"
#include "Services/CredentialStore.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;

namespace pellworth {

class CredentialEditorViewModel;
class CredentialInputRow;
class PricingProviderRegistry;

// The sheet that adds or edits the credential of any price service but BrickLink, one input per
// field the service declares. It closes itself after a verified save and shows every failure
// inside itself.
class CredentialEditorSheet : public QDialog {
  Q_OBJECT

 public:
  CredentialEditorSheet(const PricingProviderInfo& providerInfo, const CredentialStore::CredentialPtr& existing,
                        CredentialStore& store, PricingProviderRegistry& registry, QWidget* parent = nullptr);

  CredentialEditorViewModel* model() const { return model_; }
  CredentialInputRow* row(const QString& key) const { return rows_.value(key); }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QLabel* topLevelErrorLabel() const { return topLevelError_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void showState();

  CredentialEditorViewModel* model_;
  QHash<QString, CredentialInputRow*> rows_;
  QWidget* form_ = nullptr;
  QLabel* topLevelError_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace pellworth
