#pragma once

#include "CancellationToken.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// The handle of one catalog build: the settings window cancels a build through it.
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

// Owns the life of the local catalog database: checks for newer tables, runs the download and
// build, and publishes what it does as one observable state. Main thread only.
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

  static inline const QString didUpdateNotification = QStringLiteral("CatalogDatabaseDidUpdate");
  static inline const QString catalogFileName = QStringLiteral("rebrickable.sqlite");

  explicit CatalogDatabaseService(QString folder, QObject* parent = nullptr);
  ~CatalogDatabaseService() override;
  static CatalogDatabaseService& shared();

  const State& state() const { return state_; }
  std::shared_ptr<CatalogBuildTask> currentTask() const { return currentTask_; }
  void setCurrentTask(std::shared_ptr<CatalogBuildTask> task);

  // Whether a newer catalog is published; `completion` gets the answer on the main thread.
  // Shows "Checking for updates..." while it runs.
  virtual void checkForUpdates(std::function<void(bool hasUpdates)> completion);
  // Starts a build unless one is shown as running; returns at once.
  void startBuild();

  std::optional<QDateTime> lastBuildDate() const;
  void setLastBuildDate(const std::optional<QDateTime>& date);
  void setNewlyAddedDetectionDate(const std::optional<QDateTime>& date);
  bool catalogExists() const;
  std::optional<qint64> catalogFileSize() const;
  QString catalogPath() const;
  // Keeps in "catalog.newlyAddedSetNumbers" only this year's sets.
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
  QString folder_;
  State state_ = State::idle();
  std::shared_ptr<CatalogBuildTask> currentTask_;
};

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::CatalogDatabaseService::State)
