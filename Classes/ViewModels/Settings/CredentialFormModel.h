#pragma once

#include "CancellationToken.h"
#include "Concurrency/MainThreadFutures.h"
#include "Providers/PricingProviderInfo.h"
#include "Services/CredentialStore.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace pellworth {

// What the two credential editors share: the service, the record being edited (none when
// adding), the name, the per-input messages (keyed "_name" or by field key), the message of a
// failed save and the working flag. Main thread only.
class CredentialFormModel : public QObject {
  Q_OBJECT

 public:
  static inline const QString kNameKey = QStringLiteral("_name");

  // A check still running when the sheet goes is stopped.
  ~CredentialFormModel() override;

  const PricingProviderInfo& providerInfo() const { return providerInfo_; }
  const CredentialStore::CredentialPtr& existing() const { return existing_; }

  const QString& name() const { return name_; }
  // An edit clears the input's own message and the top-level message.
  void setName(const QString& name);

  const QMap<QString, QString>& fieldErrors() const { return fieldErrors_; }
  const std::optional<QString>& topLevelError() const { return topLevelError_; }
  bool isWorking() const { return isWorking_; }
  // Drops one input's message and the top-level message.
  void clearError(const QString& key);
  // While the service checks the typed values (a slow one may take its whole time-out): stops
  // the check and ends the save with nothing stored; false when no check runs, as a write is
  // never cut short.
  bool cancelCheck();
  bool isChecking() const { return check_.has_value(); }
  // The Save button's label key: verifying, save (editing) or add.
  QString saveButtonKey() const;

  // The text a failed store, keyring or service call gives the user.
  static QString describeFailure(const std::exception& error);

 signals:
  void changed();
  // A save succeeded: the presenter closes the sheet.
  void dismissRequested();

 protected:
  CredentialFormModel(PricingProviderInfo providerInfo, CredentialStore::CredentialPtr existing, CredentialStore& store,
                      QObject* parent);

  void setFieldErrors(QMap<QString, QString> errors);
  void setFieldError(const QString& key, const std::optional<QString>& message);
  void setWorking(bool working);
  // Marks each value of the record being edited that the keyring no longer holds, asking for it
  // again. A BrickLink token's value or secret is marked in the inputs `tokenInputs` names for
  // its field key (those of stored tokens that show it empty).
  void markLostSecrets(const std::function<QStringList(const QString& tokenKey)>& tokenInputs = {});
  // The token of the service's check of the typed values, which cancelCheck cancels; the
  // continuation of the check calls endCheck first, and goes on only when it returns true.
  CancellationToken beginCheck();
  bool endCheck();
  // Ends a save with a message; the sheet stays open with the user's input.
  void fail(const QString& message);
  void succeed();
  void assignName(const QString& name);

  // The continuations of this model's futures run only while the model lives: the sheet may
  // close before a future finishes. The futures finish on the main thread (the store's, or work
  // started with runForMainThread).
  template <typename T, typename Function>
  void onResult(QFuture<T> future, Function function) {
    continueWhileAlive(std::move(future), this, std::move(function));
  }
  // The same; a failure (of the future or of `function`) ends the save with its message.
  template <typename T, typename Function>
  void onOutcome(QFuture<T> future, Function function) {
    continueWhileAlive(std::move(future), this, std::move(function),
                       [this](const std::exception& error) { fail(describeFailure(error)); });
  }

  CredentialStore& store_;

 private:
  const PricingProviderInfo providerInfo_;
  const CredentialStore::CredentialPtr existing_;
  QString name_;
  QMap<QString, QString> fieldErrors_;
  std::optional<QString> topLevelError_;
  bool isWorking_ = false;
  std::optional<CancellationToken> check_;
};

}  // namespace pellworth
