#pragma once

#include "Services/ServiceError.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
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
// runs a local event loop until its job is done. No call waits longer than its deadline: a
// keyring that does not answer by then (or a job that never started, its queued call dropped at
// exit) ends the call with KeychainError::noAnswer. The remembered values change only when a job
// finishes, in the order the keyring carried the jobs out.
class KeychainService {
 public:
  // localizedDescription(): "Failed to save to Keychain (status: 5)" and the like.
  class KeychainError : public ServiceError {
   public:
    enum class Kind { saveFailed, loadFailed, deleteFailed };

    KeychainError(Kind kind, qint32 status, QString detail = {});
    // "The system keyring did not answer."
    static KeychainError noAnswer(Kind kind);

    Kind kind() const { return kind_; }
    // The keyring's status code (QKeychain::Error on this platform); kNoAnswer when it did not
    // answer.
    qint32 status() const { return status_; }
    // The keyring's own explanation, for logs; never carries a value.
    const QString& detail() const { return detail_; }

    static constexpr qint32 kNoAnswer = -1;

   private:
    KeychainError(Kind kind, qint32 status, QString description, QString detail);
    Kind kind_;
    qint32 status_;
    QString detail_;
  };

  // Starts a job of the keyring library on the main thread; the standard one is Job::start.
  using JobStarter = std::function<void(QKeychain::Job*)>;

  // How long a call waits for the keyring's answer; an unlock prompt answered by hand fits.
  static constexpr int kAnswerDeadlineMs = 15'000;
  // Once the application quits, how long any call still waits: quitting is not held up.
  static constexpr int kQuittingDeadlineMs = 500;

  // The process's service, for the bundle identifier; created on first use, never destroyed.
  static KeychainService& shared();

  // From now on no call of any service waits longer than kQuittingDeadlineMs, those waiting
  // included; `quitting` false gives the calls after it their whole deadline again (tests).
  static void setQuitting(bool quitting);
  static bool isQuitting();

  explicit KeychainService(QString servicePrefix, JobStarter startJob = {}, int answerDeadlineMs = kAnswerDeadlineMs);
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
  struct Call;
  // Makes and starts the job on the main thread; `finished` runs there when it is done, also
  // after the call gave up waiting. Nothing of the caller's frame may be captured by reference.
  // Throws noAnswer(kind) when the deadline passes first.
  Outcome run(KeychainError::Kind kind, std::function<QKeychain::Job*()> makeJob,
              std::function<void(const Outcome&)> finished);

  const QString servicePrefix_;
  const JobStarter startJob_;
  const int answerDeadlineMs_;
  // The remembered values, shared with the jobs' handlers, which may run after a call gave up.
  struct Memory {
    std::mutex mutex;  // never held across a job
    QHash<QString, QString> values;
    void remember(const QString& account, const std::optional<QString>& value);
  };
  const std::shared_ptr<Memory> memory_ = std::make_shared<Memory>();
};

}  // namespace pellworth
