/*
 * Keeps price-service credentials in two places, the records in the collection store and their
 * secret values in the keyring, and reads them back for the price adapters. A read has two steps:
 * the main thread turns the records into a plan of plain ids and account names, and the keyring is
 * then read from that plan alone, so that part can run on another thread. Adding and updating save
 * the record before the secrets, so an add that fails in the keyring has to undo both. Keyring
 * deletions that fail are noted in leftovers_ and tried again later. The list in credentials_ is
 * only as fresh as the last reload(), which adding, updating and deleting call themselves.
 */
#include "Services/CredentialStore.h"

#include "AppLogger.h"
#include "Concurrency/MainThreadFutures.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ObjectStoreError.h"
#include "PublicIP/IPv4CIDR.h"
#include "PublicIP/PublicIP.h"
#include "Services/KeychainService.h"
#include "Services/PricingProviderRegistry.h"
#include "UserDefaults.h"

#include <algorithm>

namespace pellworth {

namespace {

// These three strings become parts of keyring account names as well as being compared with
// provider ids and field keys. Changing one would leave the secrets already stored under the old
// name out of reach.
const QString kBrickLink = QStringLiteral("bricklink");
const QString kConsumerKey = QStringLiteral("consumer_key");
const QString kConsumerSecret = QStringLiteral("consumer_secret");

// The form of this text, upper case and without braces, is part of every account name. Another
// form would name other accounts, and stored secrets would no longer be found.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

template <typename T>
QFuture<T> failedFuture() {
  // std::current_exception() holds an exception only while one is being handled, so this may only
  // be called inside a catch block.
  return QtFuture::makeExceptionalFuture<T>(std::current_exception());
}

}  // namespace

// The base class is initialised before the members, so the message is built from providerID before
// the move into providerID_ empties it.
CredentialStoreError::CredentialStoreError(Kind kind, QString providerID)
    : ServiceError(QStringLiteral("A credential for %1 already exists.").arg(providerID)),
      kind_(kind),
      providerID_(std::move(providerID)) {}

CredentialStoreError CredentialStoreError::alreadyExists(const QString& providerID) {
  return CredentialStoreError(Kind::alreadyExists, providerID);
}

CredentialStore& CredentialStore::shared() {
  // Made on the main thread only, so a worker asking first never holds the initialisation
  // while the main thread waits for it.
  if (!isMainThread()) return *runOnMainThread([] { return &shared(); });
  // A function-local static is initialised once. The store is created with new and never deleted,
  // so references to it stay valid until the process ends.
  static CredentialStore* const instance = [] {
    auto* store = new CredentialStore(
        PersistenceController::shared(), KeychainService::shared(),
        [] { return PricingProviderRegistry::shared().providerInfos(); }, [] { return PublicIP::current(); });
    // The returned future is dropped: start does not wait for the clean-up, and accounts the
    // keyring still refuses are simply noted again.
    store->removeLeftSecrets();
    return store;
  }();
  return *instance;
}

// leftovers_ takes its prefix from the keychain, so notes are kept per keyring service prefix. An
// empty clock is allowed, and now() then uses the system time.
CredentialStore::CredentialStore(PersistenceController& store, KeychainService& keychain, ProviderInfos providerInfos,
                                 PublicIPLookup publicIP, Clock clock, QObject* parent)
    : QObject(parent),
      store_(store),
      keychain_(keychain),
      leftovers_(UserDefaults::standard(), keychain.servicePrefix()),
      providerInfos_(std::move(providerInfos)),
      publicIP_(std::move(publicIP)),
      clock_(std::move(clock)) {}

// For provider "bricklink" and key "consumer_key" this gives "pricing.bricklink.", the
// credential's UUID, then ".consumer_key". The credential's UUID keeps a new credential of the
// same provider from picking up an old one's secrets.
QString CredentialStore::fieldAccount(const QString& providerID, const QUuid& credentialID, const QString& key) {
  return QStringLiteral("pricing.%1.%2.%3").arg(providerID, uuidText(credentialID), key);
}

// The "tokens" part and the token's own UUID keep several tokens of one credential apart, and keep
// their items apart from the credential's plain fields.
QString CredentialStore::tokenAccount(const QString& providerID, const QUuid& credentialID, const QUuid& tokenID,
                                      const QString& item) {
  return QStringLiteral("pricing.%1.%2.tokens.%3.%4").arg(providerID, uuidText(credentialID), uuidText(tokenID), item);
}

QDateTime CredentialStore::now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

// ---- Records ----------------------------------------------------------------------------

void CredentialStore::reload() {
  QList<CredentialPtr> fetched;
  try {
    fetched = store_.viewContext().fetch<APICredentialRecord>(
        FetchRequest(APICredentialRecord::entityName(), {},
                     {{QStringLiteral("providerID"), true}, {QStringLiteral("dateCreated"), true}}));
  } catch (const ObjectStoreError& error) {
    // The records read before stay: no list at all would offer to add a credential that exists.
    qCCritical(AppLogger::persistence(), "The price-service credentials could not be read: %s", error.what());
    // Read before loadFailure_ is overwritten, so that only the first of several failures in a row
    // sends the signal. Later ones just replace the message.
    const bool known = loadFailure_.has_value();
    loadFailure_ = QString::fromUtf8(error.what());
    if (!known) emit credentialsChanged();
    return;
  }
  const bool recovered = loadFailure_.has_value();
  loadFailure_.reset();
  // The shared pointers are compared by address, not by the fields of the records. After a failure
  // the signal goes out even for an equal list, because loadFailure() has changed.
  if (fetched == credentials_ && !recovered) return;
  credentials_ = fetched;
  emit credentialsChanged();
}

bool CredentialStore::hasCredential(const QString& providerID) const {
  return std::any_of(credentials_.begin(), credentials_.end(),
                     [&](const CredentialPtr& credential) { return credential->providerID() == providerID; });
}

CredentialStore::CredentialPtr CredentialStore::activeCredential(const QString& providerID) const {
  // The first match is the oldest only because reload() fetched the list sorted by creation date
  // within each provider. Another sort order there would change which credential is used.
  for (const CredentialPtr& credential : credentials_) {
    if (credential->providerID() == providerID && credential->isActive()) return credential;
  }
  return nullptr;
}

QList<CredentialStore::TokenPtr> CredentialStore::sortedTokens(const CredentialPtr& credential) const {
  if (!credential) return {};
  QList<TokenPtr> tokens = credential->tokens();
  // A stable sort keeps tokens with equal sortOrder in the order in which the record lists them.
  // The order matters to callers: the first token is the default for reads, and the last one gives
  // addToken its next number.
  std::stable_sort(tokens.begin(), tokens.end(),
                   [](const TokenPtr& a, const TokenPtr& b) { return a->sortOrder() < b->sortOrder(); });
  return tokens;
}

// Copies out the identity that the rest of the work needs, so that a worker never has to touch the
// record itself. A null credential, or one lacking a provider or id, gives nullopt, which callers
// treat as nothing to do.
std::optional<CredentialStore::CredentialRef> CredentialStore::refOf(const CredentialPtr& credential) {
  if (!credential) return std::nullopt;
  const auto providerID = credential->providerID();
  const auto id = credential->id();
  if (!providerID || !id) return std::nullopt;
  return CredentialRef{credential->objectID(), *providerID, *id};
}

// A token's account names contain its credential's provider and id, so a token whose owner is
// absent or incomplete has no usable reference either.
std::optional<std::pair<CredentialStore::CredentialRef, QUuid>> CredentialStore::refOf(const TokenPtr& token) {
  if (!token) return std::nullopt;
  const auto credential = refOf(token->credential());
  const auto id = token->id();
  if (!credential || !id) return std::nullopt;
  return std::pair{*credential, *id};
}

CredentialStore::TokenAccounts CredentialStore::tokenAccounts(const CredentialRef& credential,
                                                              const APICredentialTokenRecord& token) {
  // A token without an id would get the null UUID in its names. The reads that choose a token and
  // remove() therefore test the id first, and the operations on a single token do so through
  // refOf.
  const QUuid id = token.id().value_or(QUuid());
  return {token.ipPattern().value_or(QString()), tokenAccount(credential.providerID, credential.id, id, kTokenValueKey),
          tokenAccount(credential.providerID, credential.id, id, kTokenSecretKey)};
}

std::optional<PricingProviderInfo> CredentialStore::providerInfo(const QString& providerID) const {
  for (const PricingProviderInfo& info : providerInfos_()) {
    if (info.id == providerID) return info;
  }
  return std::nullopt;
}

// When change throws, save() is not reached and the context is dropped with its edits. That is how
// add() can refuse a duplicate from inside its callback without storing anything.
template <typename Change>
void CredentialStore::write(Change change) {
  const std::shared_ptr<ManagedObjectContext> context = store_.newBackgroundContext();
  change(*context);
  context->save();
}

void CredentialStore::deleteRecord(const ObjectID& id) {
  write([&](ManagedObjectContext& context) {
    // A record that is already gone is not an error here, so taking back or deleting the same
    // record twice does no harm.
    if (const ObjectPtr record = context.objectIfExists(id)) context.deleteObject(record.get());
  });
}

// Runs while a keyring error is being handled in storeSecretsOfNewRecord. A store error is logged
// rather than thrown so that it does not replace the error the caller should see.
void CredentialStore::deleteRecordQuietly(const ObjectID& id) {
  try {
    deleteRecord(id);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::sync(), "Could not take back a credential record whose secrets were not stored: %s",
              error.what());
  }
}

// ---- Keyring ----------------------------------------------------------------------------

std::optional<QString> CredentialStore::loadQuietly(const QString& account) {
  // An item that does not exist and a keyring that failed both come out as nullopt.
  // missingSecrets() needs to tell them apart and so calls keychain_.load directly.
  try {
    return keychain_.load(account);
  } catch (const KeychainService::KeychainError&) {
    return std::nullopt;
  }
}

void CredentialStore::saveSecret(const QString& account, const QString& value) {
  keychain_.save(account, value);
  // Must follow a successful save. An account still noted as a leftover would have its new secret
  // deleted at the next clean-up, and forgetting it before a save that fails would lose the note.
  leftovers_.forget(account);
}

void CredentialStore::saveAll(const Items& items) {
  QStringList tried;
  try {
    for (const auto& [account, value] : items) {
      // Noted before the write is tried. If the second of three items fails, tried holds the first
      // two, both are deleted again, and the third was never touched.
      tried.append(account);
      saveSecret(account, value);
    }
  } catch (...) {
    // The failed write too: a keyring that did not answer may still carry it out.
    deleteQuietly(tried);
    throw;
  }
}

// Unlike saveAll, this undoes nothing: if a write fails, the items before it keep their new state
// and those after it keep their old one. A failed deletion does not stop the loop.
void CredentialStore::saveOrDelete(const Items& items) {
  for (const auto& [account, value] : items) {
    if (value.isEmpty()) {
      deleteQuietly({account});
    } else {
      saveSecret(account, value);
    }
  }
}

QFuture<void> CredentialStore::storeSecretsOfNewRecord(const Items& items, const ObjectID& record) {
  return runForMainThread(
      servicePool(), this,
      [this, items, record] {
        // saveAll has already removed the secrets when it throws, so only the record is left to
        // take back. Rethrowing then makes the future fail with the keyring's error.
        try {
          saveAll(items);
        } catch (...) {
          deleteRecordQuietly(record);
          throw;
        }
      },
      [this] { reload(); });
}

void CredentialStore::deleteAll(const QStringList& accounts) {
  std::exception_ptr firstFailure;
  for (const QString& account : accounts) {
    try {
      keychain_.deleteItem(account);
      leftovers_.forget(account);
    } catch (const KeychainService::KeychainError&) {
      leftovers_.note(account);
      // Only the first error is kept, and it is thrown after the loop. With three accounts of
      // which the second fails, the third is still deleted, the second is noted, and the caller
      // gets the second's error.
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

void CredentialStore::deleteQuietly(const QStringList& accounts) {
  for (const QString& account : accounts) {
    try {
      keychain_.deleteItem(account);
      leftovers_.forget(account);
    } catch (const KeychainService::KeychainError& error) {
      leftovers_.note(account);
      qCWarning(AppLogger::persistence(),
                "A price-service secret could not be removed from the keyring; the next start tries again: %s",
                error.what());
    }
  }
}

QFuture<void> CredentialStore::removeLeftSecrets() {
  // The noted accounts are read inside the job, not when it is queued. Those deleted are forgotten
  // and those that fail again are noted again.
  return runForMainThread(servicePool(), this, [this] { deleteQuietly(leftovers_.accounts()); });
}

// ---- Credentials ------------------------------------------------------------------------

QFuture<void> CredentialStore::add(const QString& providerID, const QString& name, const FieldValues& fieldValues) {
  // The id is made here rather than read back from the record, because the account names built
  // after the write need it too.
  const QUuid id = QUuid::createUuid();
  ObjectID objectID;
  try {
    write([&](ManagedObjectContext& context) {
      // Asked of the store itself: the list may be older, or not read at all.
      if (context.count(FetchRequest(APICredentialRecord::entityName(),
                                     Predicate::fromFormat(QStringLiteral("providerID == %@"), {providerID}))) > 0)
        throw CredentialStoreError::alreadyExists(providerID);
      auto record = context.insert<APICredentialRecord>();
      record->setId(id);
      record->setProviderID(providerID);
      record->setName(name);
      record->setIsActive(true);
      record->setDateCreated(now());
      objectID = record->objectID();
    });
  } catch (...) {
    // A store failure or a duplicate reaches the caller through the future, like a keyring
    // failure, so there is only one way to handle errors.
    return failedFuture<void>();
  }
  Items items;
  for (auto field = fieldValues.begin(); field != fieldValues.end(); ++field) {
    // Empty values are left out, as saveAll would write them as they are. With no values at all
    // the record still stands, and the job only leads to the reload.
    if (!field.value().isEmpty()) items.append({fieldAccount(providerID, id, field.key()), field.value()});
  }
  return storeSecretsOfNewRecord(items, objectID);
}

QFuture<void> CredentialStore::update(const CredentialPtr& credential, const QString& name,
                                      const FieldValues& fieldValues) {
  const auto ref = refOf(credential);
  if (!ref) return QtFuture::makeReadyFuture();
  try {
    write([&](ManagedObjectContext& context) {
      // The new name is saved before the keyring is touched, so it stays even if writing a secret
      // fails afterwards.
      std::static_pointer_cast<APICredentialRecord>(context.existingObject(ref->objectID))->setName(name);
    });
  } catch (...) {
    return failedFuture<void>();
  }
  Items items;
  for (auto field = fieldValues.begin(); field != fieldValues.end(); ++field) {
    // Empty values are kept here, unlike in add(), because saveOrDelete reads them as an order to
    // delete the item.
    items.append({fieldAccount(ref->providerID, ref->id, field.key()), field.value()});
  }
  return runForMainThread(servicePool(), this, [this, items] { saveOrDelete(items); }, [this] { reload(); });
}

QFuture<void> CredentialStore::remove(const CredentialPtr& credential) {
  const auto ref = refOf(credential);
  if (!ref) return QtFuture::makeReadyFuture();
  // The account names are collected before the record is deleted, since the tokens and their ids
  // can only be reached through it.
  QStringList accounts;
  if (const auto info = providerInfo(ref->providerID)) {
    for (const auto& field : info->credentialKeys) accounts.append(fieldAccount(ref->providerID, ref->id, field.key));
  }
  // The record goes first: when it cannot be deleted, the credential stays whole (record and
  // secrets). Secrets that the keyring then refuses to delete are reported, not dropped. Tokens
  // that cannot be read fail the removal: their secrets would stay behind unseen.
  try {
    for (const TokenPtr& token : sortedTokens(credential)) {
      if (!token->id()) continue;
      const TokenAccounts tokenItems = tokenAccounts(*ref, *token);
      accounts << tokenItems.value << tokenItems.secret;
    }
    deleteRecord(ref->objectID);
  } catch (...) {
    return QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
  // Done before the keyring work, so the credential leaves the list at once, even if some of its
  // secrets then cannot be deleted.
  reload();
  return runForMainThread(servicePool(), this, [this, accounts] { deleteAll(accounts); });
}

// ---- Reading secrets ----------------------------------------------------------------------

CredentialStore::ValueRead CredentialStore::planValue(const QString& providerID, const QString& key) const {
  ValueRead plan;
  plan.key = key;
  const CredentialPtr credential = activeCredential(providerID);
  plan.credential = refOf(credential);
  if (!plan.credential) return plan;
  if (providerID == kBrickLink && (key == kTokenValueKey || key == kTokenSecretKey)) {
    // Set even when no usable token follows. readValue then returns nothing instead of looking up
    // a plain field account, which is not where token values are kept.
    plan.viaToken = true;
    const QList<TokenPtr> tokens = sortedTokens(credential);
    if (!tokens.isEmpty() && tokens.first()->id()) plan.token = tokenAccounts(*plan.credential, *tokens.first());
    return plan;
  }
  plan.account = fieldAccount(plan.credential->providerID, plan.credential->id, key);
  return plan;
}

CredentialStore::Found CredentialStore::readValue(const ValueRead& plan) {
  if (!plan.credential) return {};
  if (plan.viaToken) {
    if (!plan.token) return {};
    // Both halves are read although only one was asked for: a token value whose secret is missing
    // is returned as nothing, because half a token does not count as usable.
    const auto secrets = readTokenSecrets(*plan.token);
    if (!secrets) return {};
    return {plan.key == kTokenValueKey ? secrets->value : secrets->secret, true};
  }
  const std::optional<QString> value = loadQuietly(plan.account);
  if (!value) return {};
  // An empty item (written by something else) is handed on as it is, without counting as use.
  return {value, !value->isEmpty()};
}

std::optional<CredentialStore::TokenSecrets> CredentialStore::readTokenSecrets(const TokenAccounts& accounts) {
  TokenSecrets held = readHeldTokenSecrets(accounts);
  if (held.value.isEmpty() || held.secret.isEmpty()) return std::nullopt;
  return held;
}

CredentialStore::TokenSecrets CredentialStore::readHeldTokenSecrets(const TokenAccounts& accounts) {
  return {loadQuietly(accounts.value).value_or(QString()), loadQuietly(accounts.secret).value_or(QString())};
}

// Keeps every token that has an id, where planValue takes only the first, because the choice by
// public address is made later, in readBundle.
CredentialStore::BundleRead CredentialStore::planBundle() const {
  BundleRead plan;
  const CredentialPtr credential = activeCredential(kBrickLink);
  plan.credential = refOf(credential);
  if (!plan.credential) return plan;
  plan.consumerKey = fieldAccount(kBrickLink, plan.credential->id, kConsumerKey);
  plan.consumerSecret = fieldAccount(kBrickLink, plan.credential->id, kConsumerSecret);
  for (const TokenPtr& token : sortedTokens(credential)) {
    if (token->id()) plan.tokens.append(tokenAccounts(*plan.credential, *token));
  }
  return plan;
}

std::optional<CredentialStore::BrickLinkCredentialBundle> CredentialStore::readBundle(const BundleRead& plan) {
  if (!plan.credential) return std::nullopt;
  // The consumer key, the consumer secret and the presence of a token are checked first, so an
  // incomplete credential ends here without a public address look-up.
  const std::optional<QString> consumerKey = loadQuietly(plan.consumerKey);
  if (!consumerKey || consumerKey->isEmpty()) return std::nullopt;
  const std::optional<QString> consumerSecret = loadQuietly(plan.consumerSecret);
  if (!consumerSecret || consumerSecret->isEmpty()) return std::nullopt;
  if (plan.tokens.isEmpty()) return std::nullopt;

  const TokenAccounts* chosen = &plan.tokens.first();
  // A single token is used whatever its pattern says, and the address is not looked up for it.
  if (plan.tokens.size() > 1) {
    const std::optional<QString> address = publicIP_ ? publicIP_() : std::nullopt;
    // The first match in sort order wins, and a token without a pattern never matches. If the
    // first of three tokens has no pattern and the other two match, the second is chosen. With no
    // known address nothing matches and the first token is used.
    const auto match = std::find_if(plan.tokens.begin(), plan.tokens.end(), [&](const TokenAccounts& token) {
      return address && !token.ipPattern.isEmpty() && IPv4CIDR::matches(*address, token.ipPattern);
    });
    if (match != plan.tokens.end()) {
      chosen = &*match;
    } else {
      qCInfo(AppLogger::networking(), "[bricklink] no token matched current IP; using first token");
    }
  }
  // If the chosen token lacks its value or secret, the bundle fails. The other tokens are not
  // tried in its place.
  const auto secrets = readTokenSecrets(*chosen);
  if (!secrets) return std::nullopt;
  return BrickLinkCredentialBundle{*consumerKey, *consumerSecret, secrets->value, secrets->secret};
}

QFuture<std::optional<QString>> CredentialStore::credentialValue(const QString& providerID, const QString& key) {
  const ValueRead plan = planValue(providerID, key);
  return runForMainThread(servicePool(), this, [this, plan] { return readValue(plan); },
                          [this, plan](const Found& found) {
                            // used is set only after readValue has found a credential in the plan,
                            // so plan.credential can be dereferenced here.
                            if (found.used) markUsed(*plan.credential);
                            return found.value;
                          });
}

QFuture<std::optional<CredentialStore::TokenSecrets>> CredentialStore::tokenSecrets(const TokenPtr& token) {
  const auto refs = refOf(token);
  if (!refs) return QtFuture::makeReadyFuture(std::optional<TokenSecrets>());
  const TokenAccounts accounts = tokenAccounts(refs->first, *token);
  return runForMainThread(servicePool(), this, [this, accounts] { return readTokenSecrets(accounts); });
}

QFuture<CredentialStore::TokenSecrets> CredentialStore::heldTokenSecrets(const TokenPtr& token) {
  const auto refs = refOf(token);
  if (!refs) return QtFuture::makeReadyFuture(TokenSecrets());
  const TokenAccounts accounts = tokenAccounts(refs->first, *token);
  return runForMainThread(servicePool(), this, [this, accounts] { return readHeldTokenSecrets(accounts); });
}

QFuture<CredentialStore::FieldValues> CredentialStore::fieldValues(const CredentialPtr& credential) {
  const auto ref = refOf(credential);
  const auto info = ref ? providerInfo(ref->providerID) : std::nullopt;
  if (!info) return QtFuture::makeReadyFuture(FieldValues());
  // The pairs hold field key and account here, not account and value as in the write operations,
  // so this list must not be passed to saveAll or saveOrDelete.
  Items accounts;
  for (const auto& field : info->credentialKeys) {
    accounts.append({field.key, fieldAccount(ref->providerID, ref->id, field.key)});
  }
  return runForMainThread(servicePool(), this, [this, accounts] {
    FieldValues values;
    for (const auto& [key, account] : accounts) {
      const std::optional<QString> value = loadQuietly(account);
      if (value && !value->isEmpty()) values.insert(key, *value);
    }
    return values;
  });
}

QFuture<QStringList> CredentialStore::missingSecrets(const CredentialPtr& credential) {
  const auto ref = refOf(credential);
  const auto info = ref ? providerInfo(ref->providerID) : std::nullopt;
  if (!info) return QtFuture::makeReadyFuture(QStringList());
  Items accounts;  // label, account
  QString tokenValueLabel, tokenSecretLabel;
  for (const auto& field : info->credentialKeys) {
    // BrickLink's token values are kept per token, not as fields of the credential.
    if (field.key == kTokenValueKey) {
      tokenValueLabel = field.displayName();
    } else if (field.key == kTokenSecretKey) {
      tokenSecretLabel = field.displayName();
    } else {
      accounts.append({field.displayName(), fieldAccount(ref->providerID, ref->id, field.key)});
    }
  }
  // The label is set only if the provider lists a token value among its fields, so tokens are
  // checked for such providers alone.
  if (!tokenValueLabel.isEmpty()) {
    for (const TokenPtr& token : sortedTokens(credential)) {
      const TokenAccounts held = tokenAccounts(*ref, *token);
      accounts.append({tokenValueLabel, held.value});
      accounts.append({tokenSecretLabel, held.secret});
    }
  }
  return runForMainThread(servicePool(), this, [this, accounts] {
    QStringList missing;
    for (const auto& [label, account] : accounts) {
      try {
        const std::optional<QString> value = keychain_.load(account);
        // A label is listed once however many items lack it: two tokens that have both lost their
        // secret give one entry.
        if ((!value || value->isEmpty()) && !missing.contains(label)) missing.append(label);
      } catch (const KeychainService::KeychainError&) {
      }
    }
    return missing;
  });
}

QFuture<std::optional<CredentialStore::BrickLinkCredentialBundle>> CredentialStore::brickLinkCredentials() {
  const BundleRead plan = planBundle();
  return runForMainThread(servicePool(), this, [this, plan] { return readBundle(plan); },
                          [this, plan](const std::optional<BrickLinkCredentialBundle>& bundle) {
                            if (bundle) markUsed(*plan.credential);
                            return bundle;
                          });
}

std::optional<QString> CredentialStore::loadCredentialValue(const QString& providerID, const QString& key) {
  // The arguments can be captured by reference because runOnMainThread returns the plan, and so
  // has finished with them, before this goes on.
  const ValueRead plan = runOnMainThread([&] { return planValue(providerID, key); });
  const Found found = readValue(plan);
  // lastMarkedUsedAt_ has no lock and belongs to the main thread, so a caller on another thread
  // must post the mark instead of calling markUsed directly.
  if (found.used) markUsedLater(*plan.credential);
  return found.value;
}

std::optional<CredentialStore::BrickLinkCredentialBundle> CredentialStore::loadBrickLinkCredentials() {
  const BundleRead plan = runOnMainThread([&] { return planBundle(); });
  const auto bundle = readBundle(plan);
  if (bundle) markUsedLater(*plan.credential);
  return bundle;
}

// ---- Use --------------------------------------------------------------------------------

// From a worker: the store may be gone by the time the main thread runs it.
void CredentialStore::markUsedLater(const CredentialRef& credential) {
  // The reference is copied into the callback because the caller's plan, which owns it, may be
  // destroyed before the main thread runs this.
  postToMainThread(this, [this, credential] { markUsed(credential); });
}

void CredentialStore::markUsed(const CredentialPtr& credential) {
  if (const auto ref = refOf(credential)) markUsed(*ref);
}

void CredentialStore::markUsed(const CredentialRef& credential) {
  const QDateTime moment = now();
  const QDateTime last = lastMarkedUsedAt_.value(credential.id);
  // After a mark at second 0, a use at second 59 is skipped and one at second 60 is written. The
  // times are held in memory only, so the first use after a start is written.
  if (last.isValid() && last.msecsTo(moment) < 60 * 1000) return;
  // Recorded before the write, so a store that fails is not tried again on every use within the
  // same minute.
  lastMarkedUsedAt_.insert(credential.id, moment);
  try {
    write([&](ManagedObjectContext& context) {
      // The credential may have been deleted between the read of its secret and this mark. There
      // is then no date to set.
      if (const ObjectPtr record = context.objectIfExists(credential.objectID)) {
        std::static_pointer_cast<APICredentialRecord>(record)->setDateLastUsed(moment);
      }
    });
  } catch (const ObjectStoreError& error) {
    // Only the date of last use is lost; the credential itself is untouched.
    qCWarning(AppLogger::persistence(), "The date a price-service credential was last used could not be stored: %s",
              error.what());
  }
}

// ---- Tokens -----------------------------------------------------------------------------

QFuture<void> CredentialStore::addToken(const CredentialPtr& credential, const std::optional<QString>& name,
                                        const std::optional<QString>& ipPattern, const QString& tokenValue,
                                        const QString& tokenSecret) {
  const auto ref = refOf(credential);
  if (!ref) return QtFuture::makeReadyFuture();
  const QUuid id = QUuid::createUuid();
  ObjectID objectID;
  try {
    const QList<TokenPtr> tokens = sortedTokens(credential);
    // New tokens go to the end: existing orders 0, 1 and 4 give 5. Gaps left by deleted tokens are
    // not filled, and the first token starts at 0.
    const qint32 sortOrder = tokens.isEmpty() ? 0 : tokens.last()->sortOrder() + 1;
    write([&](ManagedObjectContext& context) {
      // The owner is fetched again in this background context, so that the new token is linked to
      // an object of the context that saves both.
      const auto owner = std::static_pointer_cast<APICredentialRecord>(context.existingObject(ref->objectID));
      auto token = context.insert<APICredentialTokenRecord>();
      token->setId(id);
      token->setName(name);
      token->setIpPattern(ipPattern);
      token->setDateCreated(now());
      token->setSortOrder(sortOrder);
      token->setCredential(owner.get());
      objectID = token->objectID();
    });
  } catch (...) {
    return failedFuture<void>();
  }
  Items items;
  if (!tokenValue.isEmpty()) items.append({tokenAccount(ref->providerID, ref->id, id, kTokenValueKey), tokenValue});
  if (!tokenSecret.isEmpty()) items.append({tokenAccount(ref->providerID, ref->id, id, kTokenSecretKey), tokenSecret});
  return storeSecretsOfNewRecord(items, objectID);
}

QFuture<void> CredentialStore::updateToken(const TokenPtr& token, const std::optional<QString>& name,
                                           const std::optional<QString>& ipPattern, const QString& tokenValue,
                                           const QString& tokenSecret) {
  const auto refs = refOf(token);
  if (!refs) return QtFuture::makeReadyFuture();
  try {
    write([&](ManagedObjectContext& context) {
      const auto record = std::static_pointer_cast<APICredentialTokenRecord>(context.existingObject(token->objectID()));
      record->setName(name);
      record->setIpPattern(ipPattern);
    });
  } catch (...) {
    return failedFuture<void>();
  }
  // The names depend only on ids, which an edit leaves alone, so the new values replace the old
  // ones under the same accounts.
  const TokenAccounts accounts = tokenAccounts(refs->first, *token);
  const Items items{{accounts.value, tokenValue}, {accounts.secret, tokenSecret}};
  return runForMainThread(servicePool(), this, [this, items] { saveOrDelete(items); }, [this] { reload(); });
}

QFuture<void> CredentialStore::deleteToken(const TokenPtr& token) {
  const auto refs = refOf(token);
  if (!refs) return QtFuture::makeReadyFuture();
  const TokenAccounts accounts = tokenAccounts(refs->first, *token);
  // Taken before the job starts, so that the final step needs only the id and not the token
  // record.
  const ObjectID objectID = token->objectID();
  // The secrets go first here, the reverse of remove(). A keyring that refuses does not hold up
  // the deletion: the accounts are noted for a later try, and the record is still deleted on the
  // main thread.
  return runForMainThread(
      servicePool(), this, [this, accounts] { deleteQuietly({accounts.value, accounts.secret}); },
      [this, objectID] {
        deleteRecord(objectID);
        reload();
      });
}

}  // namespace pellworth
