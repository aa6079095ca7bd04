#pragma once

#include "CancellationToken.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// The handle of one catalog build: the settings window cancels a build through it. cancel()
// makes the build stop at its next step; the service then removes its partial files and returns
// to idle. Main thread only.
class CatalogBuildTask {
 public:
  CatalogBuildTask() : token_(CancellationToken::create()) {}
  void cancel() { token_.cancel(); }
  bool isCancelled() const { return token_.isCancelled(); }
  const CancellationToken& token() const { return token_; }
  bool isFinished() const { return finished_; }
  void markFinished() { finished_ = true; }

 private:
  CancellationToken token_;
  bool finished_ = false;
};

// Owns the life of the local catalog database: asks whether newer tables are published,
// downloads and builds a new catalog off the main thread, swaps it in, reopens the shared
// catalog, keeps the list of newly added sets and publishes what it does as one observable
// state. Main thread only; a change of state or currentTask is signalled only when the value
// differs from the old one.
class CatalogDatabaseService : public QObject {
  Q_OBJECT

 public:
  class State {
   public:
    enum class Kind { working, failed, idle, completed };

    static State working(QString status, double progress) { return {Kind::working, std::move(status), progress}; }
    static State failed(QString message) { return {Kind::failed, std::move(message), 0}; }
    static State idle() { return {Kind::idle, {}, 0}; }
    static State completed() { return {Kind::completed, {}, 0}; }

    Kind kind() const { return kind_; }
    bool isWorking() const { return kind_ == Kind::working; }
    // working: the status text; failed: the message.
    const QString& text() const { return text_; }
    const QString& status() const { return text_; }
    const QString& message() const { return text_; }
    double progress() const { return progress_; }

    bool operator==(const State&) const = default;

   private:
    State(Kind kind, QString text, double progress) : kind_(kind), text_(std::move(text)), progress_(progress) {}
    Kind kind_;
    QString text_;
    double progress_;
  };

  enum class BuildError { databaseNotLoadable, emptyDatabase };
  static QString localizedDescription(BuildError error);

  // Status texts of the working state (shown as they are, not looked up).
  static inline const QString kCheckingStatus = QStringLiteral("Checking for updates...");
  static inline const QString kIndexingStatus = QStringLiteral("Creating indexes...");
  static inline const QString kOptimizingStatus = QStringLiteral("Optimizing...");
  static inline const QString kFinalizingStatus = QStringLiteral("Finalizing...");
  static inline const QString kDoneStatus = QStringLiteral("Done");

  static inline const QString kDidUpdateNotification = QStringLiteral("CatalogDatabaseDidUpdate");
  static inline const QString kCatalogFileName = QStringLiteral("rebrickable.sqlite");

  // `folder` holds the catalog file, the file being built and the downloaded tables; the
  // application uses its own folder, where the shared catalog is opened from.
  explicit CatalogDatabaseService(QString folder, QObject* parent = nullptr);
  ~CatalogDatabaseService() override;
  static CatalogDatabaseService& shared();

  // Removes from `folder` what a build that never ended (a killed process) left there: the
  // unfinished database file and the downloaded tables; the live catalog stays. Start-up only,
  // before anything else uses the folder, and only in the one running copy of the application:
  // a build in progress works on these very files.
  static void removeLeftoversOfEarlierBuild(const QString& folder);

  const State& state() const { return state_; }
  // The last started build; callers that cancel it set it back to none.
  std::shared_ptr<CatalogBuildTask> currentTask() const { return currentTask_; }
  void setCurrentTask(std::shared_ptr<CatalogBuildTask> task);

  // Whether a newer catalog is published; `completion` gets the answer on the main thread, none
  // when the check failed (logged), so a failure is never taken for "up to date". Shows
  // "Checking for updates..." while it runs, unless a build is running: a check never touches a
  // build's state.
  virtual void checkForUpdates(std::function<void(std::optional<bool> hasUpdates)> completion = {});
  // Starts downloading and building a new catalog unless one is running (or shown as running);
  // returns at once. The state turns to working with the build's first report.
  void startBuild();
  // Stops the current build at its next step (the state then returns to idle) and forgets it.
  void cancelBuild();

  std::optional<QDateTime> lastBuildDate() const;
  void setLastBuildDate(const std::optional<QDateTime>& date);
  void setNewlyAddedDetectionDate(const std::optional<QDateTime>& date);
  bool catalogExists() const;
  std::optional<qint64> catalogFileSize() const;
  QString catalogPath() const;
  // Keeps in "catalog.newlyAddedSetNumbers" only this year's sets that the catalog still holds.
  virtual void pruneNewlyAddedSets();

 signals:
  void stateChanged(const pellworth::CatalogDatabaseService::State& state);
  void currentTaskChanged();

 protected:
  // Stores `state`, telling observers only when it differs.
  void setState(const State& state);
  // The download and build of a new catalog, reporting through setState and ending in a final
  // state. Called on the main thread when a build starts.
  virtual void runBuild(const std::shared_ptr<CatalogBuildTask>& task);

 private:
  static bool unfinished(const std::shared_ptr<CatalogBuildTask>& task) { return task && !task->isFinished(); }
  bool buildRunning() const { return unfinished(runningBuild_) || unfinished(currentTask_); }
  void finishBuild(const std::shared_ptr<CatalogBuildTask>& task, const std::exception_ptr& error);

  QString folder_;
  State state_ = State::idle();
  std::shared_ptr<CatalogBuildTask> currentTask_;
  // The build under way, whatever currentTask says (callers may clear that).
  std::shared_ptr<CatalogBuildTask> runningBuild_;
};

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::CatalogDatabaseService::State)
