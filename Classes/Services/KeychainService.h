#pragma once

#include "Services/ServiceError.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace QKeychain {
class Job;
}

namespace pellworth {

// The one component that reads and writes the platform keyring (the Keychain on macOS, the
// Secret Service on Linux): one generic-password item per account name, under the service
// `servicePrefix`. It stores text only and knows nothing of what an account name means.
//
// There is no plain-file fallback: without a keyring every operation fails with KeychainError,
// so a secret never ends up in a file. Values stored or read in this process are kept in
// memory and served from there.
//
// Calls block and may come from any thread. The keyring library runs its jobs one at a time
// on the main thread, so a worker waits for the main thread, and a call on the main thread
// runs a local event loop until its job is done. The remembered values change only when a job
// finishes, in the order the keyring carried the jobs out.
class KeychainService {
 public:
  // localizedDescription(): "Failed to save to Keychain (status: 5)" and the like.
  class KeychainError : public ServiceError {
   public:
    enum class Kind { saveFailed, loadFailed, deleteFailed };

    KeychainError(Kind kind, qint32 status, QString detail = {});

    Kind kind() const { return kind_; }
    // The keyring's status code (QKeychain::Error on this platform).
    qint32 status() const { return status_; }
    // The keyring's own explanation, for logs; never carries a value.
    const QString& detail() const { return detail_; }

   private:
    Kind kind_;
    qint32 status_;
    QString detail_;
  };

  // The process's service, for the bundle identifier; created on first use, never destroyed.
  static KeychainService& shared();

  explicit KeychainService(QString servicePrefix);
  KeychainService(const KeychainService&) = delete;
  KeychainService& operator=(const KeychainService&) = delete;

  const QString& servicePrefix() const { return servicePrefix_; }

  // Writes the value's UTF-8 bytes as the account's item, replacing an earlier item in one
  // step: when the write fails the earlier value is still stored. Throws saveFailed.
  void save(const QString& account, const QString& value);
  // The account's value, or nothing when there is no item. Throws loadFailed.
  std::optional<QString> load(const QString& account);
  // Removes the account's item; a missing item is no error. Throws deleteFailed.
  void deleteItem(const QString& account);

 private:
  struct Outcome;
  // Makes and starts the job on the main thread; `finished` runs there when it is done.
  Outcome run(const std::function<QKeychain::Job*()>& makeJob, const std::function<void(const Outcome&)>& finished);
  void remember(const QString& account, const std::optional<QString>& value);

  const QString servicePrefix_;
  std::mutex mutex_;  // guards cache_ only; never held across a job
  QHash<QString, QString> cache_;
};

}  // namespace pellworth
