/*
 * Reads the currency setting and keeps the formatter's fallback code in step with it. The code is
 * set once directly, because the signal reports only later changes.
 */
#include "Model/PreferredCurrency.h"

#include "CurrencyFormatter.h"
#include "Model/AppSettingsKeys.h"
#include "UserDefaults.h"

namespace pellworth {

QString preferredCurrency(const UserDefaults& defaults) {
  return defaults.get<QString>(AppSettingsKeys::kPreferredCurrency).value_or(QStringLiteral("USD"));
}

void followPreferredCurrency(UserDefaults& defaults) {
  CurrencyFormatter::setFallbackCode(preferredCurrency(defaults));
  // `defaults` is sender and context at once, so the connection ends with the object the lambda
  // refers to.
  QObject::connect(&defaults, &UserDefaults::valueChanged, &defaults, [&defaults](const QString& key) {
    if (key == AppSettingsKeys::kPreferredCurrency) CurrencyFormatter::setFallbackCode(preferredCurrency(defaults));
  });
}

}  // namespace pellworth
