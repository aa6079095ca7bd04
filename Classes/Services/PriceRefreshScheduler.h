#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace pellworth {

class UserDefaults;

// Runs the stale-price refresh of the collection at most once a day, and only while the user
// has switched automatic refresh on. It keeps no state of its own beyond three settings and
// runs only when asked (by the main window's start task). Main thread.
class PriceRefreshScheduler : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMinimumInterval = 86400.0;  // seconds

  using Clock = std::function<QDateTime()>;
  // Starts the stale-price refresh off the main thread; the future finishes on the main thread
  // (runForMainThread) when it returned, so the continuation of runIfDue makes no hop of Qt's.
  using Refresh = std::function<QFuture<void>()>;

  // The process's scheduler over the standard settings and the sync service's refresh on the
  // service pool. Main thread.
  static PriceRefreshScheduler& shared();

  PriceRefreshScheduler(UserDefaults& defaults, Refresh refresh, Clock clock = {}, QObject* parent = nullptr);

  // When enabled and a day has passed since the last attempt (or there was none): stores the
  // attempt date, runs the refresh and stores the success date when it returned. The returned
  // future finishes then, or at once when no run was due. Never fails.
  QFuture<void> runIfDue();

 private:
  QDateTime now() const;

  UserDefaults& defaults_;
  const Refresh refresh_;
  const Clock clock_;
};

}  // namespace pellworth
