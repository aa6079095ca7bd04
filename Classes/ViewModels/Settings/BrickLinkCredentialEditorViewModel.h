#pragma once

#include "ViewModels/Settings/CredentialFormModel.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

namespace pellworth {

class PricingProviderRegistry;

// The state behind the BrickLink editor: the consumer key and secret and the access tokens, each
// bound to an IPv4 range given as an address and a dotted netmask. Saving validates the form,
// finds the token whose range holds the machine's public address, has BrickLink verify it, and
// only then writes the credential and every token through the credential store.
class BrickLinkCredentialEditorViewModel : public CredentialFormModel {
  Q_OBJECT

 public:
  struct TokenDraft {
    QUuid id;
    CredentialStore::TokenPtr backing;  // the stored token this draft edits
    QString ip;
    QString mask;
    QString tokenValue;
    QString tokenSecret;
  };
  enum class TokenField { ip, mask, tokenValue, tokenSecret };

  // One rule for one input.
  struct LocalValidation {
    enum class Kind { pattern, required, ipv4, subnetMask };
    Kind kind = Kind::required;
    QString regex;       // pattern
    QString messageKey;  // pattern
  };

  using PublicIPLookup = std::function<std::optional<QString>()>;

  static inline const QString kHex32Regex = QStringLiteral("[0-9A-Fa-f]{32}");
  static inline const QString kHex32MessageKey = QStringLiteral("validation.bricklink.hex32");
  static inline const QString kNewTokenMask = QStringLiteral("255.255.255.255");
  static constexpr int kCopiedMs = 1200;

  // `publicIP` blocks (it runs on a worker); by default the shared public-address provider.
  BrickLinkCredentialEditorViewModel(PricingProviderInfo providerInfo, CredentialStore::CredentialPtr existing,
                                     CredentialStore& store, PricingProviderRegistry& registry,
                                     PublicIPLookup publicIP = {}, QObject* parent = nullptr);

  static std::optional<QString> validate(const QString& value, const LocalValidation& rule);
  static LocalValidation hex32Rule() { return {LocalValidation::Kind::pattern, kHex32Regex, kHex32MessageKey}; }
  // "value-", "secret-", "ip-" or "mask-" and the draft's id in upper case.
  static QString errorKey(TokenField field, const QUuid& draft);

  const QString& consumerKey() const { return consumerKey_; }
  const QString& consumerSecret() const { return consumerSecret_; }
  void setConsumerKey(const QString& value);
  void setConsumerSecret(const QString& value);
  const QList<TokenDraft>& draftTokens() const { return draftTokens_; }
  const QList<CredentialStore::TokenPtr>& tokensToDelete() const { return tokensToDelete_; }
  void setTokenField(const QUuid& draft, TokenField field, const QString& value);
  void addTokenDraft();
  // The draft's stored token is deleted only when saving.
  void removeTokenDraft(const QUuid& draft);
  // The service's declared field of that key (labels of the secret rows).
  std::optional<PricingProviderInfo::CredentialField> credentialField(const QString& key) const;

  const std::optional<QString>& detectedIP() const { return detectedIP_; }
  bool isDetectingIP() const { return isDetectingIP_; }
  bool didCopyIP() const { return didCopyIP_; }
  bool didLoad() const { return didLoad_; }

  // Once per editor: loads the stored credential and looks the public address up.
  void loadIfNeeded();
  void detectPublicIP();
  // The view has put the address on the clipboard: the copy mark shows for 1.2 s.
  void markCopied();

  bool validateAll();
  std::optional<TokenDraft> matchingDraft(const QString& address) const;
  void verifyAndSave();

 private:
  static TokenDraft newDraft();
  static bool draftIsComplete(const TokenDraft& draft);
  void loadExisting();
  void loadTokens(const QList<CredentialStore::TokenPtr>& tokens, QList<TokenDraft> loaded);
  void writeCredential(const CredentialStore::FieldValues& values);
  void deleteRemovedTokens(const CredentialStore::CredentialPtr& credential, int index);
  void storeTokens(const CredentialStore::CredentialPtr& credential, int index);

  PricingProviderRegistry& registry_;
  const PublicIPLookup publicIP_;
  QString consumerKey_;
  QString consumerSecret_;
  QList<TokenDraft> draftTokens_;
  QList<CredentialStore::TokenPtr> tokensToDelete_;
  CredentialStore::CredentialPtr created_;  // added by an earlier save of this editor
  bool didLoad_ = false;
  std::optional<QString> detectedIP_;
  bool isDetectingIP_ = false;
  bool didCopyIP_ = false;
  int copyGeneration_ = 0;
};

}  // namespace pellworth
