#pragma once

#include "ViewModels/Settings/CredentialFormModel.h"

#include <QMap>

namespace pellworth {

class PricingProviderRegistry;

// The state behind the editor of any price service but BrickLink: one input per credential
// field the service declares. Saving checks every input, has the service's adapter verify the
// values, and only then adds or updates the credential through the credential store.
class CredentialEditorViewModel : public CredentialFormModel {
  Q_OBJECT

 public:
  CredentialEditorViewModel(PricingProviderInfo providerInfo, CredentialStore::CredentialPtr existing,
                            CredentialStore& store, PricingProviderRegistry& registry, QObject* parent = nullptr);

  QString fieldValue(const QString& key) const { return fieldValues_.value(key); }
  void setFieldValue(const QString& key, const QString& value);
  bool didLoadExistingValues() const { return didLoadExistingValues_; }

  // Once per editor: the name (the record's, or the service's display name) and, when editing,
  // the stored values from the keyring.
  void loadExistingValues();
  // The check when an input loses focus: an empty credential input shows nothing.
  void validateField(const QString& key);
  bool validateAll();
  // Validate, verify, store; ends in dismissRequested or with a message.
  void save();

 private:
  void store(const CredentialStore::FieldValues& values);

  PricingProviderRegistry& registry_;
  QMap<QString, QString> fieldValues_;
  bool didLoadExistingValues_ = false;
};

}  // namespace pellworth
