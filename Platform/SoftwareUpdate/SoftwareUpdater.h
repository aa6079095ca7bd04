#pragma once

#include "SoftwareUpdate/Appcast.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class HttpTransport;

struct UpdateCheckResult {
  enum class Outcome { upToDate, updateAvailable, failed };
  Outcome outcome = Outcome::upToDate;
  std::optional<AppcastItem> update;  // with updateAvailable
  QString errorText;                  // with failed
};

// The update client: fetches the feed at the URL that `feedURL` gives (read at each check),
// compares its releases with the running version and reports the outcome. A check may start
// only after startUpdater(), while no check runs and while a feed is set. Main thread.
class SoftwareUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

 public:
  SoftwareUpdater(std::shared_ptr<HttpTransport> transport, QString currentVersion, std::function<QString()> feedURL,
                  QObject* parent = nullptr);

  void startUpdater();
  bool canCheckForUpdates() const { return canCheck_; }
  const QString& currentVersion() const { return currentVersion_; }
  // Starts a check; does nothing when none may start now.
  void checkForUpdates();
  // Call when the feed setting changed.
  void feedChanged() { updateCanCheck(); }

  static constexpr int kTimeoutMs = 30000;

 signals:
  void canCheckForUpdatesChanged(bool canCheck);
  void updateCheckFinished(const pellworth::UpdateCheckResult& result);

 private:
  void updateCanCheck();
  void finish(const UpdateCheckResult& result);

  std::shared_ptr<HttpTransport> transport_;
  QString currentVersion_;
  std::function<QString()> feedURL_;
  bool started_ = false;
  bool checking_ = false;
  bool canCheck_ = false;
};

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::UpdateCheckResult)
