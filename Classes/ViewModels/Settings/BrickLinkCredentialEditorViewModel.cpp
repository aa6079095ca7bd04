/*
 * Runs one save as a chain of asynchronous steps: validate the form, look up the machine's public
 * address, pick the token whose range holds it, have the adapter verify that token, then write the
 * credential, delete removed tokens and store the drafts. Each step starts the next from its
 * completion callback, so the store handles one write at a time. Loading works the same way,
 * reading token secrets one by one into drafts. The drafts are the shared state: edits change only
 * them, and the store is touched only by a save. Errors are kept in the base class under string
 * keys naming the input.
 */
#include "ViewModels/Settings/BrickLinkCredentialEditorViewModel.h"

#include "Concurrency/MainThreadFutures.h"
#include "Localization.h"
#include "PackageStrings.h"
#include "PublicIP/IPv4CIDR.h"
#include "PublicIP/PublicIP.h"
#include "Services/PricingProviderRegistry.h"

#include <QRegularExpression>
#include <QTimer>

namespace pellworth {

namespace {
// These strings serve as keys of the stored field values, of the values handed to the adapter and
// of the form's field errors, so one spelling has to hold in all three places.
const QString kConsumerKey = QStringLiteral("consumer_key");
const QString kConsumerSecret = QStringLiteral("consumer_secret");
}  // namespace

// An empty function is replaced here, so later code can call publicIP_ without testing it.
BrickLinkCredentialEditorViewModel::BrickLinkCredentialEditorViewModel(PricingProviderInfo providerInfo,
                                                                       CredentialStore::CredentialPtr existing,
                                                                       CredentialStore& store,
                                                                       PricingProviderRegistry& registry,
                                                                       PublicIPLookup publicIP, QObject* parent)
    : CredentialFormModel(std::move(providerInfo), std::move(existing), store, parent),
      registry_(registry),
      publicIP_(publicIP ? std::move(publicIP) : PublicIPLookup([] { return PublicIP::current(); })) {}

// Returns the message to show, or nullopt when the value passes. Surrounding white space is
// ignored here, so code that sends or stores a value trims it as well.
std::optional<QString> BrickLinkCredentialEditorViewModel::validate(const QString& value, const LocalValidation& rule) {
  const QString trimmed = value.trimmed();
  using Kind = LocalValidation::Kind;
  switch (rule.kind) {
    case Kind::required:
      if (trimmed.isEmpty()) return PackageStrings::validationRequired();
      return std::nullopt;
    case Kind::ipv4:
      // Only a plain address: a prefix belongs in the mask row.
      if (trimmed.isEmpty()) return PackageStrings::validationRequired();
      // The slash is tested first because CIDR notation also allows a prefix; what is left for
      // isValidCIDR is a bare address.
      if (trimmed.contains(QLatin1Char('/')) || !IPv4CIDR::isValidCIDR(trimmed)) return PackageStrings::invalidIP();
      return std::nullopt;
    case Kind::subnetMask:
      // Unlike the other kinds, an empty mask passes.
      if (trimmed.isEmpty() || IPv4CIDR::isValidMask(trimmed)) return std::nullopt;
      return PackageStrings::invalidMask();
    case Kind::pattern: {
      if (trimmed.isEmpty()) return PackageStrings::validationRequired();
      // The anchors make the expression cover the whole input. With the 32-digit hex rule, 33 hex
      // digits would otherwise pass, because 32 of them match somewhere inside.
      const QRegularExpression expression(QStringLiteral("^") + rule.regex + QStringLiteral("$"));
      // An expression that does not compile rejects the value with the same message as a mismatch,
      // rather than letting it through.
      if (!expression.isValid() || !expression.match(trimmed).hasMatch())
        return PackageStrings::localized(rule.messageKey);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The prefixes are indexed by the enum's numeric value, so their order must follow TokenField:
// tokenValue is 2 and gives "value-". The draft's id keeps equal fields of different tokens apart.
QString BrickLinkCredentialEditorViewModel::errorKey(TokenField field, const QUuid& draft) {
  static const char* const prefixes[] = {"ip-", "mask-", "value-", "secret-"};
  return QLatin1String(prefixes[static_cast<int>(field)]) + draft.toString(QUuid::WithoutBraces).toUpper();
}

void BrickLinkCredentialEditorViewModel::setConsumerKey(const QString& value) {
  // An unchanged value returns early, so writing the model's own text back from a view neither
  // clears an error nor signals again.
  if (value == consumerKey_) return;
  consumerKey_ = value;
  clearError(kConsumerKey);
  emit changed();
}

void BrickLinkCredentialEditorViewModel::setConsumerSecret(const QString& value) {
  if (value == consumerSecret_) return;
  consumerSecret_ = value;
  clearError(kConsumerSecret);
  emit changed();
}

// Finds the draft by id, not position, so the call stays right after rows are added or removed. An
// unknown id changes nothing.
void BrickLinkCredentialEditorViewModel::setTokenField(const QUuid& draft, TokenField field, const QString& value) {
  for (TokenDraft& token : draftTokens_) {
    if (token.id != draft) continue;
    QString& target = field == TokenField::ip           ? token.ip
                      : field == TokenField::mask       ? token.mask
                      : field == TokenField::tokenValue ? token.tokenValue
                                                        : token.tokenSecret;
    if (target == value) return;
    target = value;
    // Clears only this input's error, plus the top-level message; errors on the token's other
    // inputs stay until they are edited or validated again.
    clearError(errorKey(field, draft));
    emit changed();
    return;
  }
}

BrickLinkCredentialEditorViewModel::TokenDraft BrickLinkCredentialEditorViewModel::newDraft() {
  // The null backing marks a token that is not stored yet, which makes a save add it rather than
  // update it. The default mask narrows the range to the single address entered.
  return {QUuid::createUuid(), nullptr, QString(), kNewTokenMask, QString(), QString()};
}

void BrickLinkCredentialEditorViewModel::addTokenDraft() {
  draftTokens_.append(newDraft());
  emit changed();
}

void BrickLinkCredentialEditorViewModel::removeTokenDraft(const QUuid& draft) {
  for (const TokenDraft& token : draftTokens_) {
    // Queued before the draft is dropped, because the draft holds the link to the stored token. A
    // draft without backing was never stored and leaves nothing to delete.
    if (token.id == draft && token.backing) tokensToDelete_.append(token.backing);
  }
  draftTokens_.removeIf([&](const TokenDraft& token) { return token.id == draft; });
  emit changed();
}

std::optional<PricingProviderInfo::CredentialField> BrickLinkCredentialEditorViewModel::credentialField(
    const QString& key) const {
  for (const auto& field : providerInfo().credentialKeys) {
    if (field.key == key) return field;
  }
  return std::nullopt;
}

// ---- Loading -------------------------------------------------------------------------------

void BrickLinkCredentialEditorViewModel::loadIfNeeded() {
  if (didLoad_) return;
  // Set before the reads start, not when they finish, so a second call while they are pending
  // cannot load again over what the user has typed.
  didLoad_ = true;
  loadExisting();
  detectPublicIP();
}

void BrickLinkCredentialEditorViewModel::loadExisting() {
  // A new credential starts with the service's name and one blank token row, and nothing is read
  // from the store.
  if (!existing()) {
    assignName(providerInfo().displayName);
    draftTokens_ = {newDraft()};
    emit changed();
    return;
  }
  const std::optional<QString> stored = existing()->name();
  // The display name stands in only when no name is stored at all; a stored empty name is kept.
  assignName(stored ? *stored : providerInfo().displayName);
  // This read and the token reads below run independently, so the consumer fields and the token
  // rows may appear in either order.
  onResult(store_.fieldValues(existing()), [this](const CredentialStore::FieldValues& values) {
    consumerKey_ = values.value(kConsumerKey);
    consumerSecret_ = values.value(kConsumerSecret);
    emit changed();
  });
  loadTokens(store_.sortedTokens(existing()), {});
}

// Reads one token per round and calls itself with the longer list; the size of loaded is the index
// of the next token. With two tokens it runs with sizes 0, 1 and 2, and the last round publishes
// the drafts. Until then draftTokens_ is untouched, so no half-loaded list shows. With no tokens
// the first call publishes an empty list.
void BrickLinkCredentialEditorViewModel::loadTokens(const QList<CredentialStore::TokenPtr>& tokens,
                                                    QList<TokenDraft> loaded) {
  if (loaded.size() >= tokens.size()) {
    draftTokens_ = std::move(loaded);
    emit changed();
    // Once the tokens show: a stored token's value or secret that came back empty is one the
    // keyring lost.
    markLostSecrets([this](const QString& key) {
      const bool value = key == CredentialStore::kTokenValueKey;
      QStringList inputs;
      // Reads the drafts when the answer arrives, not when the question is asked, so a field
      // filled in meanwhile is not marked. Drafts without backing are skipped because an empty
      // field there was never stored.
      for (const TokenDraft& draft : std::as_const(draftTokens_)) {
        if (draft.backing && (value ? draft.tokenValue : draft.tokenSecret).isEmpty())
          inputs.append(errorKey(value ? TokenField::tokenValue : TokenField::tokenSecret, draft.id));
      }
      return inputs;
    });
    return;
  }
  const CredentialStore::TokenPtr token = tokens.at(loaded.size());
  onResult(store_.heldTokenSecrets(token),
           [this, tokens, loaded, token](const CredentialStore::TokenSecrets& secrets) mutable {
             TokenDraft draft = newDraft();
             // Ties the draft to its stored token, so saving updates that token and removing the
             // row queues it for deletion.
             draft.backing = token;
             draft.tokenValue = secrets.value;
             draft.tokenSecret = secrets.secret;
             // A pattern that does not parse loads as an empty address of its own.
             if (const auto range = IPv4CIDR::addressAndMask(token->ipPattern().value_or(QString()))) {
               draft.ip = range->first;
               draft.mask = range->second;
             }
             loaded.append(draft);
             loadTokens(tokens, std::move(loaded));
           });
}

void BrickLinkCredentialEditorViewModel::detectPublicIP() {
  // One lookup at a time: a call made while another is pending is dropped.
  if (isDetectingIP_) return;
  isDetectingIP_ = true;
  emit changed();
  onResult(runForMainThread(servicePool(), this, publicIP_), [this](const std::optional<QString>& address) {
    // A lookup without a result replaces the earlier address too. The copy mark goes as well,
    // since it spoke of the previous address.
    detectedIP_ = address;
    didCopyIP_ = false;
    isDetectingIP_ = false;
    emit changed();
  });
}

void BrickLinkCredentialEditorViewModel::markCopied() {
  if (!detectedIP_) return;
  didCopyIP_ = true;
  // Numbers each copy so that an older timer can tell it is outdated. After copies at 0 and 800
  // ms, the first timer fires at 1200 ms with generation 1 against 2 and does nothing; the second
  // removes the mark at 2000 ms.
  const int generation = ++copyGeneration_;
  emit changed();
  QTimer::singleShot(kCopiedMs, this, [this, generation] {
    if (generation != copyGeneration_) return;  // a later copy keeps its own mark
    didCopyIP_ = false;
    emit changed();
  });
}

// ---- Validation ----------------------------------------------------------------------------

bool BrickLinkCredentialEditorViewModel::draftIsComplete(const TokenDraft& draft) {
  using Kind = LocalValidation::Kind;
  // Applies the same four checks as validateAll, but without recording messages. An empty mask
  // still counts as complete.
  return !validate(draft.ip, {Kind::ipv4, {}, {}}) && !validate(draft.mask, {Kind::subnetMask, {}, {}}) &&
         !validate(draft.tokenValue, hex32Rule()) && !validate(draft.tokenSecret, hex32Rule());
}

// Gathers the messages of all inputs before publishing them, so the user sees every problem at
// once and errors from an earlier attempt vanish.
bool BrickLinkCredentialEditorViewModel::validateAll() {
  using Kind = LocalValidation::Kind;
  QMap<QString, QString> errors;
  if (name().trimmed().isEmpty()) errors.insert(kNameKey, PackageStrings::validationRequired());
  if (const auto message = validate(consumerKey_, hex32Rule())) errors.insert(kConsumerKey, *message);
  if (const auto message = validate(consumerSecret_, hex32Rule())) errors.insert(kConsumerSecret, *message);
  bool complete = false;
  for (const TokenDraft& draft : draftTokens_) {
    const std::pair<TokenField, std::optional<QString>> checks[] = {
        {TokenField::ip, validate(draft.ip, {Kind::ipv4, {}, {}})},
        {TokenField::mask, validate(draft.mask, {Kind::subnetMask, {}, {}})},
        {TokenField::tokenValue, validate(draft.tokenValue, hex32Rule())},
        {TokenField::tokenSecret, validate(draft.tokenSecret, hex32Rule())}};
    for (const auto& [field, message] : checks) {
      if (message) errors.insert(errorKey(field, draft.id), *message);
    }
    complete = complete || draftIsComplete(draft);
  }
  setFieldErrors(errors);
  if (!complete) fail(localized(QStringLiteral("settings.apiKeys.editor.atLeastOneToken")));
  // Both conditions are needed. Without drafts there may be no field errors, yet no token to
  // verify; with one good and one faulty draft, complete is true but the errors still block the
  // save.
  return errors.isEmpty() && complete;
}

// The first draft in list order wins when ranges overlap. A draft whose address and mask form no
// range is passed over.
std::optional<BrickLinkCredentialEditorViewModel::TokenDraft> BrickLinkCredentialEditorViewModel::matchingDraft(
    const QString& address) const {
  for (const TokenDraft& draft : draftTokens_) {
    const std::optional<QString> range = IPv4CIDR::cidr(draft.ip, draft.mask);
    if (range && IPv4CIDR::matches(address, *range)) return draft;
  }
  return std::nullopt;
}

// ---- Verify and save -----------------------------------------------------------------------

void BrickLinkCredentialEditorViewModel::verifyAndSave() {
  if (isWorking()) return;
  clearError(QString());
  if (!validateAll()) return;
  // Set only after validation, and kept until fail, succeed or cancelCheck clears it; meanwhile
  // the check at the top turns a second save away.
  setWorking(true);
  // Looks the address up afresh instead of using detectedIP_, which may be absent or outdated by
  // now.
  onOutcome(runForMainThread(servicePool(), this, publicIP_), [this](const std::optional<QString>& address) {
    if (!address) return fail(localized(QStringLiteral("settings.apiKeys.editor.verifyNoIP")));
    const std::optional<TokenDraft> draft = matchingDraft(*address);
    if (!draft) {
      return fail(localizedFormat(QStringLiteral("settings.apiKeys.editor.verifyNoMatchingToken %@"), {*address}));
    }
    const auto adapter = registry_.brickLinkAdapter();
    if (!adapter) return fail(QStringLiteral("BrickLink adapter unavailable."));
    // Copied here on the model's side, so the worker gets its own values and reads no members that
    // the form could be changing.
    const QHash<QString, QString> values{{kConsumerKey, consumerKey_.trimmed()},
                                         {kConsumerSecret, consumerSecret_.trimmed()},
                                         {CredentialStore::kTokenValueKey, draft->tokenValue.trimmed()},
                                         {CredentialStore::kTokenSecretKey, draft->tokenSecret.trimmed()}};
    onOutcome(
        runForMainThread(servicePool(), this,
                         [adapter, values, token = beginCheck()] { return adapter->verifyCredentials(values, token); }),
        [this](const std::optional<QString>& refusal) {
          // After cancelCheck the form is already editable again, so a late answer is dropped
          // without a message and nothing is written.
          if (!endCheck()) return;
          if (refusal) return fail(*refusal);
          writeCredential({{kConsumerKey, consumerKey_.trimmed()}, {kConsumerSecret, consumerSecret_.trimmed()}});
        });
  });
}

void BrickLinkCredentialEditorViewModel::writeCredential(const CredentialStore::FieldValues& values) {
  const QString trimmedName = name().trimmed();
  // A credential this editor added in an earlier, partly failed save is updated, not added again.
  if (const CredentialStore::CredentialPtr credential = existing() ? existing() : created_) {
    onOutcome(store_.update(credential, trimmedName, values),
              [this, credential] { deleteRemovedTokens(credential, 0); });
    return;
  }
  onOutcome(store_.add(providerInfo().id, trimmedName, values), [this] {
    // The add operation hands back no record, so the new one is fetched as the service's active
    // credential and remembered for a retry.
    created_ = store_.activeCredential(providerInfo().id);
    if (!created_) return fail(QStringLiteral("Failed to create credential."));
    deleteRemovedTokens(created_, 0);
  });
}

// Deletes one token per round, starting the next only when the last has finished. The queue is
// emptied after the final deletion, and only then do the token writes begin.
void BrickLinkCredentialEditorViewModel::deleteRemovedTokens(const CredentialStore::CredentialPtr& credential,
                                                             int index) {
  if (index >= tokensToDelete_.size()) {
    tokensToDelete_.clear();
    return storeTokens(credential, 0);
  }
  onOutcome(store_.deleteToken(tokensToDelete_.at(index)),
            [this, credential, index] { deleteRemovedTokens(credential, index + 1); });
}

void BrickLinkCredentialEditorViewModel::storeTokens(const CredentialStore::CredentialPtr& credential, int index) {
  while (index < draftTokens_.size() && !draftIsComplete(draftTokens_.at(index))) ++index;
  // The end of the list is the save's only successful exit, reached once the earlier writes have
  // completed.
  if (index >= draftTokens_.size()) return succeed();
  // A copy, because the list can change while the write is pending.
  const TokenDraft draft = draftTokens_.at(index);
  const QString pattern = IPv4CIDR::cidr(draft.ip, draft.mask).value_or(QString());
  const QString value = draft.tokenValue.trimmed();
  const QString secret = draft.tokenSecret.trimmed();
  QFuture<void> written = draft.backing ? store_.updateToken(draft.backing, std::nullopt, pattern, value, secret)
                                        : store_.addToken(credential, std::nullopt, pattern, value, secret);
  onOutcome(written, [this, credential, index, id = draft.id] {
    // A token just added is the credential's last; a later retry updates it instead of
    // adding it twice.
    const QList<CredentialStore::TokenPtr> stored = store_.sortedTokens(credential);
    for (TokenDraft& token : draftTokens_) {
      // Only a draft without backing takes the last stored token; an updated draft already points
      // at its own.
      if (token.id == id && !token.backing && !stored.isEmpty()) token.backing = stored.last();
    }
    storeTokens(credential, index + 1);
  });
}

}  // namespace pellworth
