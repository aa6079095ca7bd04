/*
 * Keeps one map in the user defaults, from keyring service to a list of account names. Objects for
 * different services share that map, so every operation reads it afresh under one process-wide
 * lock rather than a lock per object.
 */
#include "Services/KeyringLeftovers.h"

#include "Model/AppSettingsKeys.h"
#include "UserDefaults.h"

#include <mutex>

namespace pellworth {

namespace {

// One change of the noted accounts at a time: each reads the whole map and writes it back.
std::mutex& changeMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

KeyringLeftovers::KeyringLeftovers(UserDefaults& defaults, QString service)
    : defaults_(defaults), service_(std::move(service)) {}

void KeyringLeftovers::note(const QString& account) {
  std::lock_guard lock(changeMutex());
  QVariantMap noted = defaults_.get<QVariantMap>(AppSettingsKeys::kSecretsLeftInKeyring).value_or(QVariantMap());
  QStringList accounts = noted.value(service_).toStringList();
  // Keeps an account from being listed twice, which is why forget() removes a single occurrence.
  if (accounts.contains(account)) return;
  accounts.append(account);
  noted.insert(service_, accounts);
  defaults_.set(AppSettingsKeys::kSecretsLeftInKeyring, noted);
}

void KeyringLeftovers::forget(const QString& account) {
  std::lock_guard lock(changeMutex());
  QVariantMap noted = defaults_.get<QVariantMap>(AppSettingsKeys::kSecretsLeftInKeyring).value_or(QVariantMap());
  QStringList accounts = noted.value(service_).toStringList();
  if (!accounts.removeOne(account)) return;
  // No empty entries stay behind: from {A: [x], B: [y]}, forgetting x for A leaves {B: [y]}, and
  // forgetting y for B then removes the key itself.
  if (accounts.isEmpty()) {
    noted.remove(service_);
  } else {
    noted.insert(service_, accounts);
  }
  if (noted.isEmpty()) {
    defaults_.remove(AppSettingsKeys::kSecretsLeftInKeyring);
  } else {
    defaults_.set(AppSettingsKeys::kSecretsLeftInKeyring, noted);
  }
}

QStringList KeyringLeftovers::accounts() const {
  std::lock_guard lock(changeMutex());
  // A missing key or service gives an empty list. The result is a copy, so a caller may call
  // forget() while looping over it.
  return defaults_.get<QVariantMap>(AppSettingsKeys::kSecretsLeftInKeyring)
      .value_or(QVariantMap())
      .value(service_)
      .toStringList();
}

}  // namespace pellworth
