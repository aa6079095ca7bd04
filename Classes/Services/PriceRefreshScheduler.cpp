/*
 * Holds a price refresh back until it is switched on and due. runIfDue() checks the setting and
 * the stored attempt date, stores a new attempt date, starts the injected refresh and records the
 * success date once its future finishes.
 */
#include "Services/PriceRefreshScheduler.h"

#include "AppLogger.h"
#include "Concurrency/MainThreadFutures.h"
#include "Model/AppSettingsKeys.h"
#include "Services/CatalogSyncService.h"
#include "UserDefaults.h"

#include <QCoreApplication>

namespace pellworth {

PriceRefreshScheduler& PriceRefreshScheduler::shared() {
  static PriceRefreshScheduler* const instance = new PriceRefreshScheduler(UserDefaults::standard(), [] {
    return runForMainThread(networkLane(NetworkLane::prices), QCoreApplication::instance(),
                            [] { CatalogSyncService::shared().refreshStalePrices(); });
  });
  return *instance;
}

PriceRefreshScheduler::PriceRefreshScheduler(UserDefaults& defaults, Refresh refresh, Clock clock, QObject* parent)
    : QObject(parent), defaults_(defaults), refresh_(std::move(refresh)), clock_(std::move(clock)) {}

QDateTime PriceRefreshScheduler::now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

QFuture<void> PriceRefreshScheduler::runIfDue() {
  // A switch that was never stored counts as off.
  if (!defaults_.get<bool>(AppSettingsKeys::kPriceAutoRefreshEnabled).value_or(false))
    return QtFuture::makeReadyFuture();

  // The test and the attempt date go together without giving the main thread away, so a
  // second call while a run is under way finds a fresh attempt and returns.
  const QDateTime started = now();
  if (const auto lastAttempt = defaults_.get<QDateTime>(AppSettingsKeys::kPriceRefreshLastAttempt)) {
    // Milliseconds become seconds to match kMinimumInterval: an attempt 23 hours ago gives 82800,
    // below 86400, so nothing runs; at exactly 86400 the refresh is due.
    const double elapsed = double(lastAttempt->msecsTo(started)) / 1000.0;
    if (elapsed < kMinimumInterval) return QtFuture::makeReadyFuture();
  }
  // Written before the refresh starts and not taken back, so a run that doesn't finish still uses
  // up the interval.
  defaults_.set(AppSettingsKeys::kPriceRefreshLastAttempt, started);
  qCInfo(AppLogger::sync(), "PriceRefreshScheduler: starting daily auto-refresh");

  return continueWhileAlive(refresh_(), this, [this] {
    // Reads the clock again, so the success date is the time of finishing, not `started`.
    defaults_.set(AppSettingsKeys::kPriceRefreshLastSuccess, now());
    qCInfo(AppLogger::sync(), "PriceRefreshScheduler: auto-refresh finished");
  });
}

}  // namespace pellworth
