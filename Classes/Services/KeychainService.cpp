#include "Services/KeychainService.h"

#include "AppBundle.h"
#include "AppLogger.h"
#include "Concurrency/ServiceThreads.h"
#include "Localization.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>

namespace pellworth {

namespace {

using Clock = std::chrono::steady_clock;

using Kind = KeychainService::KeychainError::Kind;

const char* verb(Kind kind) {
  return kind == Kind::saveFailed ? "save to" : kind == Kind::loadFailed ? "load from" : "delete from";
}

// What happened, in the user's words; the keyring's status stays in the log.
QString describe(Kind kind) {
  return localized(kind == Kind::saveFailed   ? QStringLiteral("keychain.error.saveFailed")
                   : kind == Kind::loadFailed ? QStringLiteral("keychain.error.loadFailed")
                                              : QStringLiteral("keychain.error.deleteFailed"));
}

// The error of a call the keyring refused, logged with its status and the keyring's explanation
// (which never carries a value).
KeychainService::KeychainError refused(Kind kind, qint32 status, const QString& detail) {
  qCWarning(AppLogger::general(), "Could not %s the keyring (status %d): %s", verb(kind), int(status),
            qUtf8Printable(detail));
  return KeychainService::KeychainError(kind, status, detail);
}

// Strict UTF-8: bytes that are not valid UTF-8 give nothing rather than replacement characters.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// Every call's answer and the quitting deadline, under one lock: answers are few and far apart.
std::mutex& waitMutex() {
  static std::mutex mutex;
  return mutex;
}
std::condition_variable& waitChanged() {
  static std::condition_variable changed;
  return changed;
}
std::optional<Clock::time_point>& quittingDeadline() {
  static std::optional<Clock::time_point> deadline;
  return deadline;
}

// The call's own deadline, or the quitting one when that comes first. Under waitMutex().
Clock::time_point effectiveDeadline(Clock::time_point own) {
  const auto& quitting = quittingDeadline();
  return quitting ? std::min(own, *quitting) : own;
}

}  // namespace

struct KeychainService::Outcome {
  QKeychain::Error error = QKeychain::NoError;
  QString errorString;
  QByteArray data;
};

// One call's answer, shared with the job's handler, which may run after the call gave up.
struct KeychainService::Call {
  std::optional<Outcome> outcome;  // under waitMutex()
};

KeychainService::KeychainError::KeychainError(Kind kind, qint32 status, QString detail)
    : KeychainError(kind, status, describe(kind), std::move(detail)) {}

KeychainService::KeychainError::KeychainError(Kind kind, qint32 status, QString description, QString detail)
    : ServiceError(std::move(description)), kind_(kind), status_(status), detail_(std::move(detail)) {}

KeychainService::KeychainError KeychainService::KeychainError::noAnswer(Kind kind) {
  qCWarning(AppLogger::general(), "Could not %s the keyring: it did not answer", verb(kind));
  return KeychainError(kind, kNoAnswer, localized(QStringLiteral("keychain.error.noAnswer")), {});
}

KeychainService& KeychainService::shared() {
  static KeychainService* const instance = new KeychainService(AppBundle::identifier());
  return *instance;
}

void KeychainService::setQuitting(bool quitting) {
  {
    std::lock_guard lock(waitMutex());
    quittingDeadline() =
        quitting ? std::optional(Clock::now() + std::chrono::milliseconds(kQuittingDeadlineMs)) : std::nullopt;
  }
  waitChanged().notify_all();
}

bool KeychainService::isQuitting() {
  std::lock_guard lock(waitMutex());
  return quittingDeadline().has_value();
}

KeychainService::KeychainService(QString servicePrefix, JobStarter startJob, int answerDeadlineMs)
    : servicePrefix_(std::move(servicePrefix)), startJob_(std::move(startJob)), answerDeadlineMs_(answerDeadlineMs) {}

KeychainService::Outcome KeychainService::run(KeychainError::Kind kind, std::function<QKeychain::Job*()> makeJob,
                                              std::function<void(const Outcome&)> finished) {
  const auto call = std::make_shared<Call>();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answerDeadlineMs_);
  // The keyring library queues its jobs in an object of the thread that used it first and is
  // not thread-safe, so every job of this process is made and started on the main thread.
  auto start = [call, makeJob = std::move(makeJob), finished = std::move(finished), startJob = startJob_] {
    QKeychain::Job* job = makeJob();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [call, finished](QKeychain::Job* done) {
      Outcome outcome{done->error(), done->errorString(), {}};
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome.data = read->binaryData();
      finished(outcome);
      {
        std::lock_guard lock(waitMutex());
        call->outcome = std::move(outcome);
      }
      waitChanged().notify_all();
    });
    if (startJob)
      startJob(job);
    else
      job->start();
  };

  std::unique_lock lock(waitMutex());
  if (isMainThread()) {
    lock.unlock();
    start();
    // Not a nested QEventLoop: once the application has been told to quit, exec() returns at
    // once, which would hand back a job that has not run as a success. A timer wakes the loop
    // at the deadline.
    QTimer wake;
    wake.setSingleShot(true);
    for (lock.lock(); !call->outcome && Clock::now() < effectiveDeadline(deadline); lock.lock()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(effectiveDeadline(deadline) - Clock::now());
      lock.unlock();
      wake.start(left);
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
  } else {
    lock.unlock();
    postToMainThread(std::move(start));
    lock.lock();
    // A start dropped with the main thread's queue at exit, and a keyring that never answers,
    // end alike at the deadline.
    while (!call->outcome && Clock::now() < effectiveDeadline(deadline))
      waitChanged().wait_until(lock, effectiveDeadline(deadline));
  }
  if (!call->outcome) throw KeychainError::noAnswer(kind);
  return std::move(*call->outcome);
}

void KeychainService::Memory::remember(const QString& account, const std::optional<QString>& value) {
  std::lock_guard lock(mutex);
  if (value) {
    values.insert(account, *value);
  } else {
    values.remove(account);
  }
}

void KeychainService::save(const QString& account, const QString& value) {
  const QString prefix = servicePrefix_;
  const Outcome outcome = run(
      KeychainError::Kind::saveFailed,
      [prefix, account, value] {
        auto* job = new QKeychain::WritePasswordJob(prefix);
        job->setKey(account);
        job->setTextData(value);
        return job;
      },
      [memory = memory_, account, value](const Outcome& done) {
        if (done.error == QKeychain::NoError) memory->remember(account, value);
      });
  if (outcome.error != QKeychain::NoError) {
    throw refused(KeychainError::Kind::saveFailed, outcome.error, outcome.errorString);
  }
}

std::optional<QString> KeychainService::load(const QString& account) {
  {
    std::lock_guard lock(memory_->mutex);
    if (const auto cached = memory_->values.constFind(account); cached != memory_->values.constEnd()) return *cached;
  }
  const QString prefix = servicePrefix_;
  const Outcome outcome = run(
      KeychainError::Kind::loadFailed,
      [prefix, account] {
        auto* job = new QKeychain::ReadPasswordJob(prefix);
        job->setKey(account);
        return job;
      },
      [memory = memory_, account](const Outcome& done) {
        if (done.error != QKeychain::NoError) return;
        if (const auto value = decodeUtf8(done.data)) memory->remember(account, value);
      });
  if (outcome.error == QKeychain::EntryNotFound) return std::nullopt;
  if (outcome.error != QKeychain::NoError) {
    throw refused(KeychainError::Kind::loadFailed, outcome.error, outcome.errorString);
  }
  return decodeUtf8(outcome.data);
}

void KeychainService::deleteItem(const QString& account) {
  const QString prefix = servicePrefix_;
  const Outcome outcome = run(
      KeychainError::Kind::deleteFailed,
      [prefix, account] {
        auto* job = new QKeychain::DeletePasswordJob(prefix);
        job->setKey(account);
        return job;
      },
      [memory = memory_, account](const Outcome& done) {
        if (done.error == QKeychain::NoError || done.error == QKeychain::EntryNotFound)
          memory->remember(account, std::nullopt);
      });
  if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
    throw refused(KeychainError::Kind::deleteFailed, outcome.error, outcome.errorString);
  }
}

}  // namespace pellworth
