#pragma once

#include "Providers/PricingCapability.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// The rule a credential value must satisfy.
struct CredentialValidation {
  enum class Kind { required, pattern };

  Kind kind = Kind::required;
  QString regex;       // pattern only, ICU syntax
  QString messageKey;  // pattern only: localization key of the failure text

  static CredentialValidation requiredValue() { return {}; }
  static CredentialValidation pattern(QString regex, QString messageKey) {
    return {Kind::pattern, std::move(regex), std::move(messageKey)};
  }
};

// The descriptor of one price service: who it is, what it delivers, what the user must
// enter for it and how many calls a UTC day its own budget allows.
struct PricingProviderInfo {
  // One credential value of a service, identified by its key.
  struct CredentialField {
    QString key;             // snake_case name under which the value is stored and verified
    QString displayNameKey;  // localization key of the field's label
    bool isSecret = false;   // entered masked
    CredentialValidation validation;

    // Nothing when the trimmed value satisfies the rule, else the localized failure text.
    std::optional<QString> validate(const QString& value) const;
    QString displayName() const;
  };

  QString id;
  QString displayName;
  PricingCapability capabilities;
  QString nativeCurrency;
  QList<CredentialField> credentialKeys;
  qint64 defaultDailyLimit = 0;
};

}  // namespace pellworth
