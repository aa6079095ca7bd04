/*
 * Decides what a main window first presents and runs the launch work in order. A user who has not
 * seen onboarding gets that; others get catalog setup only when no recent enough catalog is open.
 * The launch tasks are chained by callbacks: credentials reload first, then the daily catalog
 * check, and the price refresh starts once that check reports back or is skipped.
 */
#include "ViewModels/Shell/LaunchChecks.h"

#include "Model/AppSettingsKeys.h"
#include "Services/CatalogDatabaseService.h"
#include "UserDefaults.h"

namespace pellworth {

namespace {

template <typename Signal>
void assignFlag(AppFlags* flags, bool& field, bool value, Signal changed) {
  if (field == value) return;
  // Stored before the signal, so a slot that reads the flag back sees the new value.
  field = value;
  emit(flags->*changed)(value);
}
}  // namespace

void AppFlags::setShowCatalogSetup(bool value) {
  assignFlag(this, showCatalogSetup_, value, &AppFlags::showCatalogSetupChanged);
}
void AppFlags::setShowOnboarding(bool value) {
  assignFlag(this, showOnboarding_, value, &AppFlags::showOnboardingChanged);
}
void AppFlags::setShowNewSmartCollection(bool value) {
  assignFlag(this, showNewSmartCollection_, value, &AppFlags::showNewSmartCollectionChanged);
}

LaunchChecks::LaunchChecks(AppFlags& flags, CatalogDatabaseService& service, UserDefaults& defaults,
                           CatalogSource catalog, Hooks hooks)
    : flags_(flags), service_(service), defaults_(defaults), catalog_(std::move(catalog)), hooks_(std::move(hooks)) {}

QDateTime LaunchChecks::now() const { return hooks_.now ? hooks_.now() : QDateTime::currentDateTime(); }

void LaunchChecks::handleMainWindowAppear() {
  if (defaults_.get<bool>(AppSettingsKeys::kHasSeenOnboarding).value_or(false)) {
    presentCatalogSetupIfNeeded();
  } else {
    flags_.setShowOnboarding(true);
  }
}

void LaunchChecks::presentCatalogSetupIfNeeded() {
  const auto catalog = catalog_ ? catalog_() : nullptr;
  if (catalog && catalog->schemaVersion() >= kMinimumSchemaVersion) return;
  flags_.setShowCatalogSetup(true);
}

void LaunchChecks::runLaunchTasks(std::function<void()> finished) {
  if (hooks_.reloadCredentials) hooks_.reloadCredentials();
  runDailyCatalogUpdateCheck([this, finished = std::move(finished)] {
    if (hooks_.runPriceRefresh) {
      // The hook gets a callable even when the caller gave none, so it can call it
      // unconditionally.
      hooks_.runPriceRefresh(finished ? finished : [] {});
    } else if (finished) {
      finished();
    }
  });
}

void LaunchChecks::runDailyCatalogUpdateCheck(std::function<void()> finished) {
  // Holds `finished` by reference, so it serves only the early returns, before the move below.
  const auto done = [&finished] {
    if (finished) finished();
  };
  // Returns before the date is stored, so a catalog opened later today can still be checked.
  if (!(catalog_ && catalog_())) return done();
  service_.pruneNewlyAddedSets();
  // Calendar days are compared, not 24 hours: a check at 23:50 allows another at 00:10.
  const QDateTime current = now();
  // A stored value that is no date counts as no check yet.
  if (const auto last = defaults_.get<QDateTime>(AppSettingsKeys::kCatalogLastUpdateCheck);
      last && last->toLocalTime().date() == current.date())
    return done();
  // Stored before the check: a failed check is not repeated until tomorrow.
  defaults_.set(AppSettingsKeys::kCatalogLastUpdateCheck, current.toUTC());
  // This object must outlive the check. An empty result counts as no updates, and `finished` still
  // runs.
  service_.checkForUpdates([this, finished = std::move(finished)](std::optional<bool> hasUpdates) {
    if (hasUpdates.value_or(false)) service_.startBuild();
    if (finished) finished();
  });
}

}  // namespace pellworth
