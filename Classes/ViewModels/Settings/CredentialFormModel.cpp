/*
 * Keeps the state that credential editors share: the name, errors by input key, one top-level
 * message, the working flag and the token of a running check. A save sets the working flag,
 * brackets its adapter call with beginCheck and endCheck, and finishes in fail or succeed. State
 * changes are announced through changed, while succeed also asks for the editor to be dismissed.
 */
#include "ViewModels/Settings/CredentialFormModel.h"

#include "Localization.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Providers/PriceServiceError.h"
#include "Services/ServiceError.h"

namespace pellworth {

CredentialFormModel::CredentialFormModel(PricingProviderInfo providerInfo, CredentialStore::CredentialPtr existing,
                                         CredentialStore& store, QObject* parent)
    : QObject(parent), store_(store), providerInfo_(std::move(providerInfo)), existing_(std::move(existing)) {}

void CredentialFormModel::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  clearError(kNameKey);
  emit changed();
}

// For names set while loading: unlike setName it leaves errors alone and signals even when the
// name is the same.
void CredentialFormModel::assignName(const QString& name) {
  name_ = name;
  emit changed();
}

// The top-level message goes with any key, since it describes an attempt the edit has overtaken.
// An empty key matches no input and so clears that message alone.
void CredentialFormModel::clearError(const QString& key) {
  const bool removed = fieldErrors_.remove(key) > 0;
  const bool hadTopLevel = topLevelError_.has_value();
  topLevelError_.reset();
  if (removed || hadTopLevel) emit changed();
}

QString CredentialFormModel::saveButtonKey() const {
  if (isWorking_) return QStringLiteral("settings.apiKeys.editor.verifying");
  return existing_ ? QStringLiteral("settings.apiKeys.editor.verifyAndSave")
                   : QStringLiteral("settings.apiKeys.editor.verifyAndAdd");
}

// Known error types supply their own text; anything else falls back to what(), read as UTF-8.
QString CredentialFormModel::describeFailure(const std::exception& error) {
  if (const auto* service = dynamic_cast<const ServiceError*>(&error)) return service->localizedDescription();
  if (const auto* price = dynamic_cast<const PriceServiceError*>(&error)) return price->localizedDescription();
  if (const auto* store = dynamic_cast<const ObjectStoreError*>(&error)) return store->message();
  return QString::fromUtf8(error.what());
}

void CredentialFormModel::setFieldErrors(QMap<QString, QString> errors) {
  fieldErrors_ = std::move(errors);
  emit changed();
}

void CredentialFormModel::setFieldError(const QString& key, const std::optional<QString>& message) {
  if (message) {
    fieldErrors_.insert(key, *message);
  } else {
    fieldErrors_.remove(key);
  }
  emit changed();
}

void CredentialFormModel::setWorking(bool working) {
  if (working) topLevelError_.reset();
  isWorking_ = working;
  emit changed();
}

CredentialFormModel::~CredentialFormModel() {
  // Tells a check still running that its answer is no longer wanted.
  if (check_) check_->cancel();
}

void CredentialFormModel::markLostSecrets(const std::function<QStringList(const QString& tokenKey)>& tokenInputs) {
  if (!existing()) return;
  onResult(store_.missingSecrets(existing()), [this, tokenInputs](const QStringList& missing) {
    const QString message = localized(QStringLiteral("settings.apiKeys.editor.secretMissing"));
    for (const auto& field : providerInfo().credentialKeys) {
      // The store reports lost secrets by display name, not by key, so the names are compared
      // here.
      if (!missing.contains(field.displayName())) continue;
      if (field.key != CredentialStore::kTokenValueKey && field.key != CredentialStore::kTokenSecretKey) {
        // Token secrets have one input per token, so their field key names no single input; the
        // callback supplies the inputs, and without it they are skipped.
        setFieldError(field.key, message);
      } else if (tokenInputs) {
        for (const QString& input : tokenInputs(field.key)) setFieldError(input, message);
      }
    }
  });
}

CancellationToken CredentialFormModel::beginCheck() {
  check_ = CancellationToken::create();
  emit changed();
  return *check_;
}

bool CredentialFormModel::endCheck() {
  // No token also means cancelled, because cancelCheck drops it. With a token present, its own
  // state decides.
  const bool cancelled = !check_ || check_->isCancelled();
  check_.reset();
  return !cancelled;
}

bool CredentialFormModel::cancelCheck() {
  // Only the adapter call can be cancelled: before beginCheck and after endCheck, such as during
  // the store's writes, this returns false and changes nothing.
  if (!check_) return false;
  check_->cancel();
  check_.reset();
  isWorking_ = false;
  emit changed();
  return true;
}

void CredentialFormModel::fail(const QString& message) {
  topLevelError_ = message;
  isWorking_ = false;
  emit changed();
}

void CredentialFormModel::succeed() {
  // Members are still used after this signal, so a slot must not delete the model directly;
  // deleteLater is fine.
  emit dismissRequested();
  isWorking_ = false;
  emit changed();
}

}  // namespace pellworth
