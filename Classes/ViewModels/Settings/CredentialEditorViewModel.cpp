/*
 * Edits one text value per declared credential field and saves them in order: validate, verify
 * through the service's adapter on a worker, then store. The base class holds the name, the errors
 * and the working state, while this class holds the field values by key. Each failing step stops
 * the chain, so the store is not written unless the adapter accepted the values.
 */
#include "ViewModels/Settings/CredentialEditorViewModel.h"

#include "Concurrency/MainThreadFutures.h"
#include "PackageStrings.h"
#include "Services/PricingProviderRegistry.h"

namespace pellworth {

CredentialEditorViewModel::CredentialEditorViewModel(PricingProviderInfo providerInfo,
                                                     CredentialStore::CredentialPtr existing, CredentialStore& store,
                                                     PricingProviderRegistry& registry, QObject* parent)
    : CredentialFormModel(std::move(providerInfo), std::move(existing), store, parent), registry_(registry) {}

void CredentialEditorViewModel::setFieldValue(const QString& key, const QString& value) {
  // The contains test matters for empty text: an absent key also reads as empty, and without the
  // test setting it to empty would never create the entry.
  if (fieldValues_.value(key) == value && fieldValues_.contains(key)) return;
  fieldValues_.insert(key, value);
  clearError(key);
  emit changed();
}

void CredentialEditorViewModel::loadExistingValues() {
  if (didLoadExistingValues_) return;
  // Set before the asynchronous read, so a repeated call cannot overwrite edits.
  didLoadExistingValues_ = true;
  if (!existing()) {
    assignName(providerInfo().displayName);
    return;
  }
  const std::optional<QString> stored = existing()->name();
  // An empty stored name counts as none here and gives way to the display name.
  assignName(stored && !stored->isEmpty() ? *stored : providerInfo().displayName);
  onResult(store_.fieldValues(existing()), [this](const CredentialStore::FieldValues& values) {
    fieldValues_ = values;
    emit changed();
  });
  markLostSecrets();
}

// Checks a single input and leaves the others' errors alone. An unknown key does nothing.
void CredentialEditorViewModel::validateField(const QString& key) {
  if (key == kNameKey) {
    if (name().trimmed().isEmpty()) setFieldError(kNameKey, PackageStrings::validationRequired());
    return;
  }
  for (const auto& field : providerInfo().credentialKeys) {
    if (field.key != key) continue;
    const QString value = fieldValues_.value(key);
    if (value.isEmpty()) return;
    // A passing value yields no message, which removes any error the input had.
    setFieldError(key, field.validate(value));
    return;
  }
}

bool CredentialEditorViewModel::validateAll() {
  QMap<QString, QString> errors;
  if (name().trimmed().isEmpty()) errors.insert(kNameKey, PackageStrings::validationRequired());
  for (const auto& field : providerInfo().credentialKeys) {
    if (const auto message = field.validate(fieldValues_.value(field.key))) errors.insert(field.key, *message);
  }
  // Taken before the map is moved away on the next line.
  const bool valid = errors.isEmpty();
  setFieldErrors(std::move(errors));
  return valid;
}

void CredentialEditorViewModel::save() {
  if (isWorking()) return;
  clearError(QString());
  if (!validateAll()) return;
  setWorking(true);
  CredentialStore::FieldValues trimmed;
  // This one trimmed snapshot goes to both the adapter and the store, so what is written is what
  // was verified, even if an input changes during the check.
  for (auto it = fieldValues_.cbegin(); it != fieldValues_.cend(); ++it) trimmed.insert(it.key(), it.value().trimmed());

  PricingProviderRegistry::ProviderPtr adapter;
  for (const auto& provider : registry_.providers()) {
    if (provider->info().id == providerInfo().id) {
      adapter = provider;
      break;
    }
  }
  // Goes through fail because the form is already marked as working and would otherwise stay
  // locked.
  if (!adapter) return fail(QStringLiteral("No adapter available for ") + providerInfo().id + QStringLiteral("."));

  QHash<QString, QString> values;
  for (auto it = trimmed.cbegin(); it != trimmed.cend(); ++it) values.insert(it.key(), it.value());
  // The adapter may ask its service over the network: off the main thread.
  onOutcome(runForMainThread(servicePool(), this,
                             [adapter, values, token = beginCheck()] { return adapter->verifyCredentials(values, token); }),
            [this, trimmed](const std::optional<QString>& refusal) {
              // A cancelled check ends silently, since cancelCheck has already released the form.
              if (!endCheck()) return;
              if (refusal) return fail(*refusal);
              store(trimmed);
            });
}

// Runs only after a successful check. The name is read now, not at the start of the save, as the
// adapter does not verify it.
void CredentialEditorViewModel::store(const CredentialStore::FieldValues& values) {
  const QString trimmedName = name().trimmed();
  QFuture<void> written =
      existing() ? store_.update(existing(), trimmedName, values) : store_.add(providerInfo().id, trimmedName, values);
  onOutcome(written, [this] { succeed(); });
}

}  // namespace pellworth
