#include "Services/CatalogDatabaseService.h"

#include "AppSupportDirectory.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace pellworth {

QString CatalogDatabaseService::localizedDescription(BuildError error) {
  switch (error) {
    case BuildError::databaseNotLoadable:
      return QStringLiteral("The catalog database was built but could not be opened. Try rebuilding from Settings.");
    case BuildError::emptyDatabase:
      return QStringLiteral(
          "The catalog database was built but contains no sets. The downloaded data may be corrupt. Try rebuilding from Settings.");
  }
  return {};
}

CatalogDatabaseService::CatalogDatabaseService(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
  qRegisterMetaType<State>();
}

CatalogDatabaseService::~CatalogDatabaseService() = default;

CatalogDatabaseService& CatalogDatabaseService::shared() {
  static auto* service = new CatalogDatabaseService(AppSupportDirectory::url());
  return *service;
}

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

void CatalogDatabaseService::checkForUpdates(std::function<void(bool)> completion) {
  setState(State::working(QStringLiteral("Checking for updates..."), 0.0));
  // No update source is wired in yet: the check answers "no update".
  QTimer::singleShot(0, this, [this, completion = std::move(completion)] {
    if (state_.isWorking()) setState(State::idle());
    if (completion) completion(false);
  });
}

void CatalogDatabaseService::startBuild() {
  // A build whose task has not finished also counts as running, so two pipelines never share
  // the same files while the state briefly reads otherwise.
  if (state_.isWorking() || (currentTask_ && !currentTask_->isFinished())) return;
  auto task = std::make_shared<CatalogBuildTask>();
  setCurrentTask(task);
  QTimer::singleShot(0, this, [this, task] { runBuild(task); });
}

void CatalogDatabaseService::runBuild(const std::shared_ptr<CatalogBuildTask>& task) {
  setState(State::working(QStringLiteral("Checking for updates..."), 0.0));
  task->markFinished();
  setState(State::failed(QStringLiteral("Building the catalog is not available in this version.")));
}

std::optional<QDateTime> CatalogDatabaseService::lastBuildDate() const {
  return UserDefaults::standard().get<QDateTime>(QStringLiteral("catalog.lastBuildDate"));
}

void CatalogDatabaseService::setLastBuildDate(const std::optional<QDateTime>& date) {
  UserDefaults::standard().set(QStringLiteral("catalog.lastBuildDate"), date ? QVariant(*date) : QVariant());
}

void CatalogDatabaseService::setNewlyAddedDetectionDate(const std::optional<QDateTime>& date) {
  UserDefaults::standard().set(QStringLiteral("catalog.newlyAddedDetectionDate"), date ? QVariant(*date) : QVariant());
}

QString CatalogDatabaseService::catalogPath() const { return QDir(folder_).filePath(catalogFileName); }

bool CatalogDatabaseService::catalogExists() const { return QFileInfo(catalogPath()).isFile(); }

std::optional<qint64> CatalogDatabaseService::catalogFileSize() const {
  const QFileInfo info(catalogPath());
  if (!info.isFile()) return std::nullopt;
  return info.size();
}

void CatalogDatabaseService::pruneNewlyAddedSets() {}

}  // namespace pellworth
