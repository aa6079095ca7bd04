#pragma once

#include <QString>

namespace pellworth {

class UserDefaults;

// The ISO code of the currency prices are shown and entered in: the setting, else "USD".
QString preferredCurrency(const UserDefaults& defaults);
// Shows every price stored without a currency in the preferred currency of `defaults`, now and
// after each change of the setting (CurrencyFormatter::fallbackCode).
void followPreferredCurrency(UserDefaults& defaults);

}  // namespace pellworth
