/*
 * Checks how the preferred currency is first chosen from the locale and then left alone, by
 * running registerDefaults on a settings file in a temporary folder.
 */
#include "TolvanMacApp.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using pellworth::TolvanMacApp;
using pellworth::UserDefaults;

namespace {

QString preferredCurrency(UserDefaults& defaults) {
  return defaults.get<QString>(QStringLiteral("preferredCurrency")).value_or(QStringLiteral("<none>"));
}

TEST(StartUp, FirstLaunchTakesTheLocalesCurrencyOnlyWhenItIsSupported) {
  struct Case {
    QLocale locale;
    const char* expected;
  };
  // India's rupee is not among the supported codes and the C locale names no country, so both fall
  // back to USD.
  for (const Case& c : {Case{QLocale(QLocale::German, QLocale::Switzerland), "CHF"},
                        Case{QLocale(QLocale::Swedish, QLocale::Sweden), "SEK"},
                        Case{QLocale(QLocale::Japanese, QLocale::Japan), "JPY"},
                        Case{QLocale(QLocale::Hindi, QLocale::India), "USD"}, Case{QLocale::c(), "USD"}}) {
    // A new folder for each case makes every one a first launch; a shared file would keep the
    // first case's currency.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("UserDefaults.json")));
    TolvanMacApp::registerDefaults(defaults, c.locale);
    EXPECT_EQ(preferredCurrency(defaults), QString::fromLatin1(c.expected)) << c.locale.name().toStdString();
    EXPECT_TRUE(defaults.get<bool>(QStringLiteral("hasRegisteredDefaults")).value_or(false));
  }
}

TEST(StartUp, LaterLaunchesKeepTheUsersCurrency) {
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath(QStringLiteral("UserDefaults.json")));
  TolvanMacApp::registerDefaults(defaults, QLocale(QLocale::English, QLocale::UnitedKingdom));
  EXPECT_EQ(preferredCurrency(defaults), QStringLiteral("GBP"));
  defaults.set(QStringLiteral("preferredCurrency"), QStringLiteral("EUR"));
  // Denmark's DKK is supported too, so a second registration that chose again would replace EUR
  // and be noticed.
  TolvanMacApp::registerDefaults(defaults, QLocale(QLocale::Danish, QLocale::Denmark));
  EXPECT_EQ(preferredCurrency(defaults), QStringLiteral("EUR"));
}

TEST(StartUp, TheTenCurrenciesInTheirOrder) {
  EXPECT_EQ(TolvanMacApp::supportedCurrencyCodes(),
            (QStringList{"USD", "EUR", "GBP", "CAD", "AUD", "JPY", "CHF", "SEK", "DKK", "NOK"}));
}

}  // namespace
