/*
 * Checks one typed credential value against its field's rule and turns localization keys into
 * display text. Blank input fails first, whatever the rule; a required field then passes, while a
 * pattern field must also match.
 */
#include "Providers/PricingProviderInfo.h"

#include "PackageStrings.h"

#include <QRegularExpression>

namespace pellworth {

std::optional<QString> PricingProviderInfo::CredentialField::validate(const QString& value) const {
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty()) return PackageStrings::validationRequired();
  if (validation.kind == CredentialValidation::Kind::required) return std::nullopt;

  // A pattern is anchored at both ends unless it already anchors its start itself.
  const QString anchored = validation.regex.startsWith('^') ? validation.regex : '^' + validation.regex + '$';
  const QRegularExpression expression(anchored);
  // A pattern that does not compile refuses the value with the same text as a mismatch.
  if (!expression.isValid() || !expression.match(trimmed).hasMatch()) {
    return PackageStrings::localized(validation.messageKey);
  }
  return std::nullopt;
}

QString PricingProviderInfo::CredentialField::displayName() const { return PackageStrings::localized(displayNameKey); }

}  // namespace pellworth
