/*
 * Runs update checks and catalog builds for the main thread, handing the blocking work to a
 * background lane and publishing progress as a single state. startBuild() records the task and
 * posts runBuild(), which prepares on the main thread, downloads, builds and swaps on a worker,
 * then finalizes back on the main thread. Exceptions cross between the threads as values, and a
 * run's outcome goes to finishBuild(), which sets the closing state. Two handles track a build:
 * currentTask_ can be cleared by callers, while runningBuild_ keeps blocking a second run until
 * the first has really ended.
 */
#include "Services/CatalogDatabaseService.h"

#include "AppSupportDirectory.h"
#include "Concurrency/BackgroundWork.h"
#include "Concurrency/FreedMemory.h"
#include "Log.h"
#include "Model/AppSettingsKeys.h"
#include "RebrickableDownloader.h"
#include "Services/CatalogBuildPipeline.h"
#include "Services/CatalogStepError.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <exception>

namespace pellworth {

namespace {

namespace Pipeline = CatalogBuildPipeline;

const QLoggingCategory& serviceLog() { return logCategory("catalogDB"); }

// An exception_ptr shows its type only when rethrown. The pointer must not be null, which
// finishBuild() ensures by handling success first.
bool isCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CancelledError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// What a worker-thread step hands back to the main thread.
template <typename T>
struct Attempt {
  // Exactly one of the two is set, so a callback that finds no error may dereference the value.
  std::optional<T> value;
  std::exception_ptr error;
};

// Catches whatever the work throws, so nothing escapes on the worker thread and the main thread
// can decide what the error means. T is named by the caller because it cannot be deduced from the
// work.
template <typename T, typename Work>
Attempt<T> attempt(Work&& work) {
  try {
    return {work(), nullptr};
  } catch (...) {
    return {std::nullopt, std::current_exception()};
  }
}

}  // namespace

QString CatalogDatabaseService::localizedDescription(BuildError error) {
  switch (error) {
    case BuildError::databaseNotLoadable:
      return QStringLiteral("The catalog database was built but could not be opened. Try rebuilding from Settings.");
    case BuildError::emptyDatabase:
      return QStringLiteral(
          "The catalog database was built but contains no sets. The downloaded data may be corrupt. Try rebuilding "
          "from Settings.");
  }
  // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
  // when a new error lacks its text.
  return {};
}

CatalogDatabaseService::CatalogDatabaseService(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
  // Queued signal connections need the type registered before they can copy a State between
  // threads.
  qRegisterMetaType<State>();
}

CatalogDatabaseService::~CatalogDatabaseService() {
  // A build still running ends at its next step; its results are dropped with this object.
  if (runningBuild_) runningBuild_->cancel();
}

// Either leftover is enough to start the cleanup. The test keeps an ordinary start from logging a
// removal that did not happen.
void CatalogDatabaseService::removeLeftoversOfEarlierBuild(const QString& folder) {
  const Pipeline::Files files{folder};
  if (!QFileInfo::exists(files.buildingFile()) && !QFileInfo::exists(files.tableFolder())) return;
  qCInfo(serviceLog(), "Removing the files of an earlier build that did not end");
  Pipeline::cleanupAfterFailure(files);
}

CatalogDatabaseService& CatalogDatabaseService::shared() {
  // Created on first use, so the application object has to exist by then: it becomes the parent
  // and deletes the service.
  static auto* service = new CatalogDatabaseService(AppSupportDirectory::url(), QCoreApplication::instance());
  return *service;
}

// States compare by kind, text and progress, so the same status with a new fraction is still
// signalled. The member is stored before the signal, so a slot that calls state() sees the new
// value.
void CatalogDatabaseService::setState(const State& state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged(state_);
}

void CatalogDatabaseService::setCurrentTask(std::shared_ptr<CatalogBuildTask> task) {
  if (task == currentTask_) return;
  currentTask_ = std::move(task);
  emit currentTaskChanged();
}

void CatalogDatabaseService::checkForUpdates(std::function<void(std::optional<bool>)> completion) {
  if (!buildRunning()) setState(State::working(kCheckingStatus, 0.0));
  // The folder and the header value are read here and copied into the work, so the worker never
  // touches the service.
  const QString tableFolder = Pipeline::Files{folder_}.tableFolder();
  const std::optional<QString> lastModified =
      UserDefaults::standard().get<QString>(AppSettingsKeys::kCatalogLastModifiedHeader);
  runInBackground(
      networkLane(NetworkLane::catalog), this,
      [tableFolder, lastModified] {
        return attempt<bool>(
            [&] { return RebrickableDownloader(tableFolder).checkForUpdates(lastModified).hasUpdates; });
      },
      [this, completion = std::move(completion)](const Attempt<bool>& result) {
        if (result.error)
          qCCritical(serviceLog(), "Failed to check for updates: %s", qUtf8Printable(errorDescription(result.error)));
        // A check begun during a build showed no state of its own. If that build still runs, its
        // progress stays; if it has ended, its completed or failed state is not overwritten with
        // idle.
        if (state_.isWorking() && !buildRunning()) setState(State::idle());
        if (completion) completion(result.value);
      });
}

void CatalogDatabaseService::startBuild() {
  // A build that has not ended also counts as running, whatever the state reads meanwhile, so
  // two runs never work on the same files.
  if (state_.isWorking() || buildRunning()) return;
  auto task = std::make_shared<CatalogBuildTask>();
  // Both handles are set before the run is posted, so a second call made before it begins is
  // already refused.
  runningBuild_ = task;
  setCurrentTask(task);
  // Like a task started from here: the run begins once the caller has returned.
  postToMainThread(this, [this, task] { runBuild(task); });
}

// Clears only currentTask_. runningBuild_ still holds the unfinished task, so startBuild() does
// nothing until the cancelled run has reached finishBuild().
void CatalogDatabaseService::cancelBuild() {
  if (currentTask_) currentTask_->cancel();
  setCurrentTask(nullptr);
}

void CatalogDatabaseService::runBuild(const std::shared_ptr<CatalogBuildTask>& task) {
  const Pipeline::Files files{folder_};
  const Attempt<Pipeline::Inputs> prepared = attempt<Pipeline::Inputs>([&] { return Pipeline::prepare(files); });
  if (prepared.error) return finishBuild(task, prepared.error);
  // With a stored header value the check status shows at once; without one the state waits for the
  // first report of the pipeline.
  if (prepared.value->storedLastModified) setState(State::working(kCheckingStatus, 0.0));

  // Reports from the worker hop to the main thread through its queue of calls and are
  // dropped once this service is gone; reports made on the main thread apply at once.
  QPointer<CatalogDatabaseService> guard(this);
  const Pipeline::Reporter report = [guard](const State& state) {
    const auto apply = [guard, state] {
      if (guard) guard->setState(state);
    };
    if (isMainThread()) return apply();
    postToMainThread(apply);
  };

  // The worker gets the token and not the task, whose finished flag belongs to the main thread.
  const CancellationToken token = task->token();
  runInBackground(
      networkLane(NetworkLane::catalog), this,
      [inputs = *prepared.value, files, token, report]() mutable {
        // However the run ends, its own threads have ended by then, and the hundreds of megabytes
        // they freed would stay with the allocator.
        const auto giveBack = qScopeGuard([] { returnFreedMemory(); });
        return attempt<Pipeline::Built>([&] {
          Pipeline::Built built = Pipeline::downloadAndBuild(inputs, token, report);
          inputs.oldCatalog.reset();  // the swap lets the old catalog go on this thread
          Pipeline::swapIn(files, token, report);
          return built;
        });
      },
      [this, task, report](const Attempt<Pipeline::Built>& built) {
        if (built.error) return finishBuild(task, built.error);
        // The live file is already replaced here, so an exception from finalize() ends in the
        // failed state while the new catalog stays in place. The bool only gives Attempt a value
        // to hold.
        const Attempt<bool> finalized = attempt<bool>([&] {
          Pipeline::finalize(*built.value, report);
          return true;
        });
        finishBuild(task, finalized.error);
      });
}

void CatalogDatabaseService::finishBuild(const std::shared_ptr<CatalogBuildTask>& task,
                                         const std::exception_ptr& error) {
  // Comes before any signal, so a slot that reacts to the final state by calling startBuild() is
  // not refused because of this run.
  task->markFinished();
  if (!error) {
    setState(State::completed());
    return;
  }
  const Pipeline::Files files{folder_};
  // A cancellation is no failure: it returns to idle without a message. In both cases the partial
  // files are removed before observers hear of the end.
  if (isCancellation(error)) {
    qCInfo(serviceLog(), "Catalog build cancelled");
    Pipeline::cleanupAfterFailure(files);
    setState(State::idle());
    return;
  }
  const QString message = errorDescription(error);
  qCCritical(serviceLog(), "Catalog build failed: %s", qUtf8Printable(message));
  Pipeline::cleanupAfterFailure(files);
  setState(State::failed(message));
}

std::optional<QDateTime> CatalogDatabaseService::lastBuildDate() const {
  return UserDefaults::standard().get<QDateTime>(AppSettingsKeys::kCatalogLastBuildDate);
}

void CatalogDatabaseService::setLastBuildDate(const std::optional<QDateTime>& date) {
  // An invalid QVariant stands for "no date".
  UserDefaults::standard().set(AppSettingsKeys::kCatalogLastBuildDate, date ? QVariant(*date) : QVariant());
}

void CatalogDatabaseService::setNewlyAddedDetectionDate(const std::optional<QDateTime>& date) {
  UserDefaults::standard().set(AppSettingsKeys::kCatalogNewlyAddedDetectionDate, date ? QVariant(*date) : QVariant());
}

QString CatalogDatabaseService::catalogPath() const { return Pipeline::Files{folder_}.liveFile(); }

bool CatalogDatabaseService::catalogExists() const { return QFileInfo(catalogPath()).isFile(); }

// A missing file gives none, an empty one gives 0.
std::optional<qint64> CatalogDatabaseService::catalogFileSize() const {
  const QFileInfo file(catalogPath());
  if (!file.isFile()) return std::nullopt;
  return file.size();
}

void CatalogDatabaseService::pruneNewlyAddedSets() {
  UserDefaults& defaults = UserDefaults::standard();
  const QStringList stored =
      defaults.get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers).value_or(QStringList());
  if (stored.isEmpty()) return;
  const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
  // Without an open catalog no set's year can be looked up, so the list is left alone instead of
  // being emptied.
  if (!catalog) return;
  const QStringList kept = Pipeline::currentYearSetNumbers(*catalog, stored);
  // The result is drawn from the stored numbers, so an equal count means nothing dropped out. With
  // 12 stored and 9 kept, the 9 are written in the catalog's order; with 12 kept, the stored order
  // stays.
  if (kept.size() == stored.size()) return;
  defaults.set(AppSettingsKeys::kCatalogNewlyAddedSetNumbers, kept);
  qCInfo(serviceLog(), "Pruned newly-added list from %lld to %lld (current-year only)", qlonglong(stored.size()),
         qlonglong(kept.size()));
}

}  // namespace pellworth
