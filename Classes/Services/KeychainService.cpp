#include "Services/KeychainService.h"

#include "AppBundle.h"
#include "Concurrency/ServiceThreads.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QStringDecoder>

#include <future>
#include <optional>

namespace pellworth {

struct KeychainService::Outcome {
  QKeychain::Error error = QKeychain::NoError;
  QString errorString;
  QByteArray data;
};

namespace {

QString describe(KeychainService::KeychainError::Kind kind, qint32 status) {
  using Kind = KeychainService::KeychainError::Kind;
  const char* verb = kind == Kind::saveFailed ? "save to" : kind == Kind::loadFailed ? "load from" : "delete from";
  return QStringLiteral("Failed to %1 Keychain (status: %2)").arg(QLatin1String(verb)).arg(status);
}

// Strict UTF-8: bytes that are not valid UTF-8 give nothing rather than replacement characters.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

KeychainService::KeychainError::KeychainError(Kind kind, qint32 status, QString detail)
    : ServiceError(describe(kind, status)), kind_(kind), status_(status), detail_(std::move(detail)) {}

KeychainService& KeychainService::shared() {
  static KeychainService* const instance = new KeychainService(AppBundle::identifier());
  return *instance;
}

KeychainService::KeychainService(QString servicePrefix) : servicePrefix_(std::move(servicePrefix)) {}

KeychainService::Outcome KeychainService::run(const std::function<QKeychain::Job*()>& makeJob,
                                              const std::function<void(const Outcome&)>& finished) {
  // The keyring library queues its jobs in an object of the thread that used it first and is
  // not thread-safe, so every job of this process is made and started on the main thread.
  auto start = [&](const std::function<void(Outcome)>& deliver) {
    QKeychain::Job* job = makeJob();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [deliver, &finished](QKeychain::Job* done) {
      Outcome outcome{done->error(), done->errorString(), {}};
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome.data = read->binaryData();
      finished(outcome);
      deliver(std::move(outcome));
    });
    job->start();
  };

  if (isMainThread()) {
    // Not a nested QEventLoop: once the application has been told to quit, exec() returns at
    // once, which would hand back a job that has not run as a success (and leave the job with
    // references into this frame).
    std::optional<Outcome> result;
    start([&result](Outcome outcome) { result = std::move(outcome); });
    while (!result) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    return std::move(*result);
  }
  std::promise<Outcome> promise;
  std::future<Outcome> result = promise.get_future();
  postToMainThread([&] { start([&promise](Outcome outcome) { promise.set_value(std::move(outcome)); }); });
  return result.get();
}

void KeychainService::remember(const QString& account, const std::optional<QString>& value) {
  std::lock_guard lock(mutex_);
  if (value) {
    cache_.insert(account, *value);
  } else {
    cache_.remove(account);
  }
}

void KeychainService::save(const QString& account, const QString& value) {
  const Outcome outcome = run(
      [&] {
        auto* job = new QKeychain::WritePasswordJob(servicePrefix_);
        job->setKey(account);
        job->setTextData(value);
        return job;
      },
      [&](const Outcome& done) {
        if (done.error == QKeychain::NoError) remember(account, value);
      });
  if (outcome.error != QKeychain::NoError) {
    throw KeychainError(KeychainError::Kind::saveFailed, outcome.error, outcome.errorString);
  }
}

std::optional<QString> KeychainService::load(const QString& account) {
  {
    std::lock_guard lock(mutex_);
    if (const auto cached = cache_.constFind(account); cached != cache_.constEnd()) return *cached;
  }
  std::optional<QString> value;
  const Outcome outcome = run(
      [&] {
        auto* job = new QKeychain::ReadPasswordJob(servicePrefix_);
        job->setKey(account);
        return job;
      },
      [&](const Outcome& done) {
        if (done.error != QKeychain::NoError) return;
        value = decodeUtf8(done.data);
        if (value) remember(account, value);
      });
  if (outcome.error == QKeychain::EntryNotFound) return std::nullopt;
  if (outcome.error != QKeychain::NoError) {
    throw KeychainError(KeychainError::Kind::loadFailed, outcome.error, outcome.errorString);
  }
  return value;
}

void KeychainService::deleteItem(const QString& account) {
  const Outcome outcome = run(
      [&] {
        auto* job = new QKeychain::DeletePasswordJob(servicePrefix_);
        job->setKey(account);
        return job;
      },
      [&](const Outcome& done) {
        if (done.error == QKeychain::NoError || done.error == QKeychain::EntryNotFound) remember(account, std::nullopt);
      });
  if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
    throw KeychainError(KeychainError::Kind::deleteFailed, outcome.error, outcome.errorString);
  }
}

}  // namespace pellworth
