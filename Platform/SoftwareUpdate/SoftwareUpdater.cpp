/*
 * Checks an update feed in the background and turns the answer into one of three outcomes.
 * checkForUpdates() hands copies of the transport, feed URL and version to a worker, where check()
 * fetches, parses and compares; finish() then takes the result and announces it. The flags
 * started_ and checking_ and the current feed text decide canCheck_, so updateCanCheck() has to
 * run after a change to one of them.
 */
#include "SoftwareUpdate/SoftwareUpdater.h"

#include "Concurrency/BackgroundWork.h"
#include "HttpTransport.h"
#include "Log.h"

namespace pellworth {

namespace {

UpdateCheckResult check(const std::shared_ptr<HttpTransport>& transport, const QUrl& feed,
                        const QString& currentVersion) {
  HttpRequest request;
  request.url = feed;
  request.timeoutMs = SoftwareUpdater::kTimeoutMs;
  const HttpResult answer = transport->send(request);
  UpdateCheckResult result;
  result.outcome = UpdateCheckResult::Outcome::failed;
  if (answer.failure != HttpFailure::none) {
    result.errorText = answer.errorText;
  } else if (!answer.ok()) {
    result.errorText = QStringLiteral("The update feed answered with status %1.").arg(answer.response.status);
  } else if (const auto items = parseAppcast(answer.response.body); !items) {
    result.errorText = QStringLiteral("The update feed could not be read.");
  } else {
    // A readable feed without items lands here too and counts as up to date, not as failed.
    result.update = newestUpdate(*items, currentVersion);
    result.outcome = result.update ? UpdateCheckResult::Outcome::updateAvailable : UpdateCheckResult::Outcome::upToDate;
  }
  return result;
}

}  // namespace

SoftwareUpdater::SoftwareUpdater(std::shared_ptr<HttpTransport> transport, QString currentVersion,
                                 std::function<QString()> feedURL, QObject* parent)
    : QObject(parent),
      transport_(std::move(transport)),
      currentVersion_(std::move(currentVersion)),
      feedURL_(std::move(feedURL)) {
  qRegisterMetaType<UpdateCheckResult>();
}

void SoftwareUpdater::startUpdater() {
  started_ = true;
  updateCanCheck();
}

void SoftwareUpdater::updateCanCheck() {
  const bool canCheck = started_ && !checking_ && !feedURL_().trimmed().isEmpty();
  if (canCheck == canCheck_) return;
  canCheck_ = canCheck;
  emit canCheckForUpdatesChanged(canCheck_);
}

void SoftwareUpdater::checkForUpdates() {
  // The feed setting may have changed without a feedChanged() call, so canCheck_ is brought up to
  // date before it is relied on.
  updateCanCheck();
  if (!canCheck_) return;
  const QUrl feed(feedURL_().trimmed());
  // Set before the work starts, so a second call returns early until finish() clears it.
  checking_ = true;
  updateCanCheck();
  runInBackground(
      networkLane(NetworkLane::updates), this,
      [transport = transport_, feed, version = currentVersion_] { return check(transport, feed, version); },
      [this](const UpdateCheckResult& result) { finish(result); });
}

void SoftwareUpdater::finish(const UpdateCheckResult& result) {
  checking_ = false;
  if (result.outcome == UpdateCheckResult::Outcome::failed) {
    qCWarning(logCategory("general")) << "Update check failed:" << result.errorText;
  }
  updateCanCheck();
  emit updateCheckFinished(result);
}

}  // namespace pellworth
