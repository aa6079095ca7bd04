#pragma once

#include "Model/APICredentialRecord.h"
#include "Model/APICredentialTokenRecord.h"
#include "ObjectStore/ObjectID.h"
#include "PriceAdapters/BrickLinkAdapter.h"
#include "Providers/PricingProviderInfo.h"
#include "Services/KeyringLeftovers.h"
#include "Services/ServiceError.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class KeychainService;
class PersistenceController;

// localizedDescription(): "A credential for bricklink already exists."
class CredentialStoreError : public ServiceError {
 public:
  enum class Kind { alreadyExists };

  static CredentialStoreError alreadyExists(const QString& providerID);

  Kind kind() const { return kind_; }
  const QString& providerID() const { return providerID_; }

 private:
  CredentialStoreError(Kind kind, QString providerID);

  Kind kind_;
  QString providerID_;
};

// The user's price-service credentials: the records (provider, name, dates, BrickLink access
// tokens) in the collection store, every secret value in the keyring under an account named
// "pricing.<provider>.<credential UUID>.<field key>" or, for a token,
// "pricing.<provider>.<credential UUID>.tokens.<token UUID>.token_value|token_secret".
// Empty values are never written to the keyring.
//
// Main thread. Records are read through the view context; every change is written in a background
// context of its own. The asynchronous operations do their keyring work on the service pool and
// finish on the main thread (runForMainThread); their futures fail with the store's, the keyring's
// or this store's error, and are cancelled once the store is gone. An add whose secrets cannot be
// written takes its record out again, so it can simply be retried.
class CredentialStore : public QObject {
  Q_OBJECT

 public:
  using CredentialPtr = std::shared_ptr<APICredentialRecord>;
  using TokenPtr = std::shared_ptr<APICredentialTokenRecord>;
  using FieldValues = QMap<QString, QString>;
  using BrickLinkCredentialBundle = BrickLinkAdapter::BrickLinkCredentialBundle;
  struct TokenSecrets {
    QString value;
    QString secret;
    bool operator==(const TokenSecrets&) const = default;
  };
  using ProviderInfos = std::function<QList<PricingProviderInfo>()>;
  using PublicIPLookup = std::function<std::optional<QString>()>;
  using Clock = std::function<QDateTime()>;

  static inline const QString kTokenValueKey = QStringLiteral("token_value");
  static inline const QString kTokenSecretKey = QStringLiteral("token_secret");

  // The process's store over the shared collection store, keyring, registry descriptors and
  // public address; made on the main thread on first use (also when first asked elsewhere).
  static CredentialStore& shared();

  CredentialStore(PersistenceController& store, KeychainService& keychain, ProviderInfos providerInfos,
                  PublicIPLookup publicIP, Clock clock = {}, QObject* parent = nullptr);

  static QString fieldAccount(const QString& providerID, const QUuid& credentialID, const QString& key);
  static QString tokenAccount(const QString& providerID, const QUuid& credentialID, const QUuid& tokenID,
                              const QString& item);

  // Every record by provider id, then creation date; as of the last reload().
  const QList<CredentialPtr>& credentials() const { return credentials_; }
  // Fetches the records again; notifies only when the list or the failure changed. A failed
  // fetch keeps the records read before and is kept as loadFailure() until a fetch succeeds.
  void reload();
  const std::optional<QString>& loadFailure() const { return loadFailure_; }
  bool hasCredential(const QString& providerID) const;
  // The oldest active credential of the provider.
  CredentialPtr activeCredential(const QString& providerID) const;
  QList<TokenPtr> sortedTokens(const CredentialPtr& credential) const;

  QFuture<void> add(const QString& providerID, const QString& name, const FieldValues& fieldValues);
  // Renames and writes each non-empty value; an empty value deletes that field's item.
  QFuture<void> update(const CredentialPtr& credential, const QString& name, const FieldValues& fieldValues);
  // Deletes the record, then its secrets; fails with the store's error (nothing deleted) or with
  // the keyring's (the record is gone, some secrets could not be deleted).
  QFuture<void> remove(const CredentialPtr& credential);

  QFuture<std::optional<QString>> credentialValue(const QString& providerID, const QString& key);
  QFuture<std::optional<TokenSecrets>> tokenSecrets(const TokenPtr& token);
  // What the keyring holds of the token's value and secret, each empty where it holds none (or
  // could not be asked): an editor shows the value that is left of a token whose secret is lost.
  QFuture<TokenSecrets> heldTokenSecrets(const TokenPtr& token);
  QFuture<FieldValues> fieldValues(const CredentialPtr& credential);
  // The labels of the credential's values that the keyring no longer holds (a BrickLink
  // token's as "Token Value" and "Token Secret"); a value the keyring could not be asked about
  // is not listed, as it may well be there.
  QFuture<QStringList> missingSecrets(const CredentialPtr& credential);
  QFuture<std::optional<BrickLinkCredentialBundle>> brickLinkCredentials();
  // Writes dateLastUsed, at most once a minute per credential.
  void markUsed(const CredentialPtr& credential);
  // Removes the secrets whose removal failed before (noted in KeyringLeftovers); those the
  // keyring still refuses stay noted. The shared store does this once it is made, at start.
  QFuture<void> removeLeftSecrets();

  QFuture<void> addToken(const CredentialPtr& credential, const std::optional<QString>& name,
                         const std::optional<QString>& ipPattern, const QString& tokenValue,
                         const QString& tokenSecret);
  QFuture<void> updateToken(const TokenPtr& token, const std::optional<QString>& name,
                            const std::optional<QString>& ipPattern, const QString& tokenValue,
                            const QString& tokenSecret);
  QFuture<void> deleteToken(const TokenPtr& token);

  // The same reads as credentialValue and brickLinkCredentials for the price adapters' loaders:
  // they block, may be called on any thread (the record look-up hops to the main thread, the
  // keyring and public-address work runs on the caller's thread) and never throw.
  std::optional<QString> loadCredentialValue(const QString& providerID, const QString& key);
  std::optional<BrickLinkCredentialBundle> loadBrickLinkCredentials();

 signals:
  void credentialsChanged();

 private:
  struct CredentialRef {
    ObjectID objectID;
    QString providerID;
    QUuid id;
  };
  struct TokenAccounts {
    QString ipPattern;
    QString value;
    QString secret;
  };
  struct ValueRead {
    std::optional<CredentialRef> credential;
    QString key;
    QString account;
    bool viaToken = false;  // BrickLink's token keys read the first token
    std::optional<TokenAccounts> token;
  };
  struct BundleRead {
    std::optional<CredentialRef> credential;
    QString consumerKey;
    QString consumerSecret;
    QList<TokenAccounts> tokens;
  };
  struct Found {
    std::optional<QString> value;
    bool used = false;
  };

  static std::optional<CredentialRef> refOf(const CredentialPtr& credential);
  static std::optional<std::pair<CredentialRef, QUuid>> refOf(const TokenPtr& token);
  static TokenAccounts tokenAccounts(const CredentialRef& credential, const APICredentialTokenRecord& token);
  std::optional<PricingProviderInfo> providerInfo(const QString& providerID) const;

  ValueRead planValue(const QString& providerID, const QString& key) const;
  BundleRead planBundle() const;
  Found readValue(const ValueRead& plan);
  std::optional<BrickLinkCredentialBundle> readBundle(const BundleRead& plan);
  std::optional<TokenSecrets> readTokenSecrets(const TokenAccounts& accounts);
  TokenSecrets readHeldTokenSecrets(const TokenAccounts& accounts);
  std::optional<QString> loadQuietly(const QString& account);
  using Items = QList<std::pair<QString, QString>>;  // account, value
  void saveSecret(const QString& account, const QString& value);
  // Writes each value in turn; when one fails, deletes those written before and rethrows.
  void saveAll(const Items& items);
  // Writes each non-empty value and deletes the item of each empty one; a failed write throws.
  void saveOrDelete(const Items& items);
  // Tries every account; an item that could not be deleted is noted for the next start.
  void deleteQuietly(const QStringList& accounts);
  // Tries every account; then throws the first keyring failure, if any (noted as above).
  void deleteAll(const QStringList& accounts);
  // Writes the secrets of a record just saved; when they cannot all be written, takes the
  // record and the secrets written out again and fails. Reloads on success.
  QFuture<void> storeSecretsOfNewRecord(const Items& items, const ObjectID& record);

  // Background-context writes. Each saves once and throws the store's error.
  template <typename Change>
  void write(Change change);
  void deleteRecord(const ObjectID& id);
  void deleteRecordQuietly(const ObjectID& id);
  // markUsed on the main thread, called from a worker.
  void markUsedLater(const CredentialRef& credential);
  void markUsed(const CredentialRef& credential);
  QDateTime now() const;

  PersistenceController& store_;
  KeychainService& keychain_;
  KeyringLeftovers leftovers_;
  const ProviderInfos providerInfos_;
  const PublicIPLookup publicIP_;
  const Clock clock_;
  QList<CredentialPtr> credentials_;
  std::optional<QString> loadFailure_;
  QHash<QUuid, QDateTime> lastMarkedUsedAt_;
};

}  // namespace pellworth
