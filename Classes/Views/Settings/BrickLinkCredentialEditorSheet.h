/*
 * Declares a dialog that owns its view model and keeps pointers to the widgets it must update
 * later. The pointers start as null and are filled while the constructor runs; Qt's parent and
 * child tree owns the widgets behind them. The public getters hand out those same pointers.
 */
#pragma once

#include "Providers/PricingProviderInfo.h"
#include "Services/CredentialStore.h"
#include "ViewModels/Settings/BrickLinkCredentialEditorViewModel.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QUuid>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pellworth {

class CredentialInputRow;
class PricingProviderRegistry;

// The sheet that adds or edits the BrickLink credential: name, consumer key and secret, and
// the access tokens with the IPv4 range each is registered for, beside this machine's public
// address. Save verifies the token of the current address with BrickLink before storing.
class BrickLinkCredentialEditorSheet : public QDialog {
  Q_OBJECT

 public:
  using TokenField = BrickLinkCredentialEditorViewModel::TokenField;

  BrickLinkCredentialEditorSheet(const PricingProviderInfo& providerInfo,
                                 const CredentialStore::CredentialPtr& existing, CredentialStore& store,
                                 PricingProviderRegistry& registry,
                                 BrickLinkCredentialEditorViewModel::PublicIPLookup publicIP = {},
                                 QWidget* parent = nullptr);

  BrickLinkCredentialEditorViewModel* model() const { return model_; }
  // Null when no row was made for the key, as for a consumer field the provider does not describe.
  CredentialInputRow* row(const QString& key) const { return rows_.value(key); }
  CredentialInputRow* tokenRow(const QUuid& draft, TokenField field) const;
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* addTokenButton() const { return addTokenButton_; }
  QToolButton* copyButton() const { return copyButton_; }
  QPushButton* detectButton() const { return detectButton_; }
  QLabel* addressLabel() const { return addressLabel_; }
  QLabel* topLevelErrorLabel() const { return topLevelError_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Overridden because cancelling may have to stop a check first, or be refused.
  void reject() override;

 private:
  // The widgets of one token draft. Deleting the box deletes its rows too, so the hash must not be
  // used after that.
  struct TokenSection {
    QWidget* box = nullptr;
    QHash<TokenField, CredentialInputRow*> rows;
  };

  CredentialInputRow* addRow(QVBoxLayout* layout, const QString& key, const QString& label, bool secret);
  QWidget* makeAddressRow();
  void rebuildTokenSections();
  void showState();
  void showAddress();

  BrickLinkCredentialEditorViewModel* model_;
  QHash<QString, CredentialInputRow*> rows_;
  // Keyed by draft id, which stays the same while the token's text changes.
  QHash<QUuid, TokenSection> tokenSections_;
  // The ids in the order last built; comparing them with the model's drafts tells whether the
  // sections need rebuilding.
  QList<QUuid> shownDrafts_;
  QWidget* form_ = nullptr;
  QVBoxLayout* tokensLayout_ = nullptr;
  QLabel* addressLabel_ = nullptr;
  QLabel* detectingLabel_ = nullptr;
  QLabel* dashLabel_ = nullptr;
  QToolButton* copyButton_ = nullptr;
  QPushButton* detectButton_ = nullptr;
  QPushButton* addTokenButton_ = nullptr;
  QLabel* topLevelError_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace pellworth
