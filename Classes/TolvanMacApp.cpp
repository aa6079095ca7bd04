#include "TolvanMacApp.h"

#include "Diagnostics/CrashReporter.h"
#include "UserDefaults.h"

#include <QCoreApplication>

namespace pellworth {

const QStringList& TolvanMacApp::supportedCurrencyCodes() {
  static const QStringList codes{QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("CAD"),
                                 QStringLiteral("AUD"), QStringLiteral("JPY"), QStringLiteral("CHF"), QStringLiteral("SEK"),
                                 QStringLiteral("DKK"), QStringLiteral("NOK")};
  return codes;
}

void TolvanMacApp::registerDefaults(UserDefaults& defaults, const QLocale& locale) {
  if (defaults.get<bool>(QStringLiteral("hasRegisteredDefaults")).value_or(false)) return;
  QString currency = locale.currencySymbol(QLocale::CurrencyIsoCode);
  if (!supportedCurrencyCodes().contains(currency, Qt::CaseSensitive)) currency = QStringLiteral("USD");
  defaults.set(QStringLiteral("preferredCurrency"), currency);
  defaults.set(QStringLiteral("hasRegisteredDefaults"), true);
}

void TolvanMacApp::startCrashReporting(const QString& folder, UserDefaults& defaults) {
  CrashReporter::start([&](CrashReporterOptions& options) {
    options.reportsFolder = folder;
    options.endpoint = defaults.get<QString>(QStringLiteral("crashReporting.endpoint")).value_or(QString());
    options.release = QCoreApplication::applicationVersion();
    options.crashHandler = true;
    options.appHangTracking = true;
    options.appHangTimeoutMs = 2000;
    options.watchdogTerminationTracking = true;
    options.automaticPerformanceTracing = true;
    options.tracesSampleRate = 0.2;
  });
}

}  // namespace pellworth
