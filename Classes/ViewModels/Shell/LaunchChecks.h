#pragma once

#include "ViewModels/Shell/CatalogLoad.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace pellworth {

class CatalogDatabaseService;
class UserDefaults;

// The application's three sheet flags: the menu commands and the launch checks raise them, the
// frontmost main window presents the sheet and lowers the flag when it closes.
class AppFlags : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  bool showCatalogSetup() const { return showCatalogSetup_; }
  bool showOnboarding() const { return showOnboarding_; }
  bool showNewSmartCollection() const { return showNewSmartCollection_; }
  void setShowCatalogSetup(bool value);
  void setShowOnboarding(bool value);
  void setShowNewSmartCollection(bool value);

 signals:
  void showCatalogSetupChanged(bool value);
  void showOnboardingChanged(bool value);
  void showNewSmartCollectionChanged(bool value);

 private:
  bool showCatalogSetup_ = false;
  bool showOnboarding_ = false;
  bool showNewSmartCollection_ = false;
};

// What the main window does when it is shown: the onboarding for a new user, the catalog set-up
// when no usable catalog opens, and the start task (credentials, the once-a-day catalog check,
// the daily price refresh).
class LaunchChecks {
 public:
  struct Hooks {
    std::function<void()> reloadCredentials;
    // Runs the daily price refresh when it is due; calls `done` when it finished (or at once).
    std::function<void(std::function<void()> done)> runPriceRefresh;
    std::function<QDateTime()> now;  // the clock (local time)
    // Brings the collection's minifigures in line with the catalog; blocking, run off the main
    // thread whenever a main window is first shown. Its failures are its own.
    std::function<void()> syncCollectionMinifigs;
  };

  static constexpr int kMinimumSchemaVersion = 4;

  LaunchChecks(AppFlags& flags, CatalogDatabaseService& service, UserDefaults& defaults, CatalogSource catalog,
               Hooks hooks = {});

  // Onboarding first while "hasSeenOnboarding" is not true; otherwise the catalog check.
  void handleMainWindowAppear();
  // Raises the set-up sheet unless a catalog of schema version 4 or more is open.
  void presentCatalogSetupIfNeeded();
  // The start task; `finished` runs after its last step.
  void runLaunchTasks(std::function<void()> finished = {});
  // With an open catalog: prunes the newly added sets at every start and, once a calendar day,
  // asks for a newer catalog and builds it when there is one. `finished` runs when it ends.
  void runDailyCatalogUpdateCheck(std::function<void()> finished);

 private:
  QDateTime now() const;

  AppFlags& flags_;
  CatalogDatabaseService& service_;
  UserDefaults& defaults_;
  CatalogSource catalog_;
  Hooks hooks_;
};

}  // namespace pellworth
