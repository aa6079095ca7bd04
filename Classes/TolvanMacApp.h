#pragma once

#include <QLocale>
#include <QObject>
#include <QStringList>

namespace pellworth {

class UserDefaults;

// The application: the shared services, the first-launch defaults, the crash and hang reporter,
// the windows and the flags that the menu commands raise and the main window turns into sheets.
class TolvanMacApp : public QObject {
  Q_OBJECT

 public:
  // The currencies the application offers, in this order.
  static const QStringList& supportedCurrencyCodes();

  // Writes "preferredCurrency" (the locale's currency when supported, else "USD") and
  // "hasRegisteredDefaults" once; later launches leave the user's choice alone.
  static void registerDefaults(UserDefaults& defaults, const QLocale& locale = QLocale::system());

  // Starts the crash and hang reporter with its reports in `folder`; its endpoint is the
  // user-defaults text "crashReporting.endpoint" (empty: nothing leaves the machine).
  static void startCrashReporting(const QString& folder, UserDefaults& defaults);
};

}  // namespace pellworth
