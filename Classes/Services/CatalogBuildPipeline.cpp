#include "Services/CatalogBuildPipeline.h"

#include "Log.h"
#include "Model/AppSettingsKeys.h"
#include "NotificationCenter.h"
#include "RebrickableDownloader.h"
#include "RebrickableSchema.h"
#include "Services/CatalogStepError.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "TableContentError.h"
#include "UserDefaults.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <filesystem>

namespace pellworth::CatalogBuildPipeline {

namespace {

using Service = CatalogDatabaseService;

const QLoggingCategory& serviceLog() { return logCategory("catalogDB"); }

void throwIfCancelled(const CancellationToken& token) {
  if (token.isCancelled()) throw CancelledError();
}

std::optional<Built::NewlyAdded> newlyAddedSets(const QSet<QString>& oldNumbers, const RebrickableCatalog& catalog) {
  if (oldNumbers.isEmpty()) return std::nullopt;
  QStringList added;
  for (const QString& number : catalog.allSetNumbers()) {
    if (!oldNumbers.contains(number)) added.append(number);
  }
  if (added.isEmpty()) return std::nullopt;
  std::sort(added.begin(), added.end());
  return Built::NewlyAdded{int(added.size()), currentYearSetNumbers(catalog, added)};
}

std::optional<QString> publishedLastModified(RebrickableDownloader& downloader, const CancellationToken& token) {
  try {
    return downloader.checkForUpdates(std::nullopt, token).lastModified;
  } catch (const std::exception&) {
    return std::nullopt;  // the value is only a hint for the next check
  }
}

void moveIntoPlace(const QString& from, const QString& to) {
  std::error_code error;
  // rename() replaces an existing file in one step; readers holding the old file keep it.
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
  if (error)
    throw FileSystemError(
        QStringLiteral("Could not move the new catalog into place: %1").arg(QString::fromLocal8Bit(error.message())));
}

void storeBuildKeys(const Built& built) {
  UserDefaults& defaults = UserDefaults::standard();
  if (built.lastModified)
    defaults.set(AppSettingsKeys::kCatalogLastModifiedHeader, *built.lastModified);
  else
    defaults.remove(AppSettingsKeys::kCatalogLastModifiedHeader);
  const QDateTime now = QDateTime::currentDateTime();
  defaults.set(AppSettingsKeys::kCatalogLastBuildDate, now);
  defaults.set(AppSettingsKeys::kCatalogLastUpdateCheck, now);
}

void storeNewlyAdded(const Built::NewlyAdded& added) {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.set(AppSettingsKeys::kCatalogNewlyAddedSetNumbers, added.currentYear);
  defaults.set(AppSettingsKeys::kCatalogNewlyAddedDetectionDate, QDateTime::currentDateTime());
  qCInfo(serviceLog(), "Detected %lld newly added catalog sets (%lld for current year)", qlonglong(added.addedCount),
         qlonglong(added.currentYear.size()));
}

void logBuildComplete(const RebrickableDatabaseBuilder::BuildPhase& phase) {
  const QString size = QLocale::system().formattedDataSize(phase.fileSize, 1, QLocale::DataSizeSIFormat);
  qCInfo(serviceLog(), "Database built: %s in %ss", qUtf8Printable(size),
         qUtf8Printable(QString::asprintf("%.1f", phase.duration)));
}

}  // namespace

QString Files::tableFolder() const { return QDir(folder).filePath(QStringLiteral("RebrickableCSV")); }
QString Files::buildingFile() const { return QDir(folder).filePath(QStringLiteral("rebrickable.sqlite.building")); }
QString Files::liveFile() const { return QDir(folder).filePath(Service::kCatalogFileName); }

State downloadState(const QString& tableName, int done, int total) {
  const double share = total > 0 ? double(done) / double(total) : 0.0;
  return State::working(QStringLiteral("Downloading ") + tableName + QStringLiteral(".csv..."), share * 0.5);
}

std::optional<State> buildState(const RebrickableDatabaseBuilder::BuildPhase& phase) {
  using Kind = RebrickableDatabaseBuilder::BuildPhase::Kind;
  switch (phase.kind) {
    case Kind::importing: {
      const QString status = phase.tableName.isEmpty()
                                 ? QStringLiteral("Importing data...")
                                 : QStringLiteral("Importing ") + phase.tableName + QStringLiteral("...");
      return State::working(status, 0.5 + phase.progress * 0.4);
    }
    case Kind::creatingIndexes: return State::working(Service::kIndexingStatus, 0.9);
    case Kind::vacuuming: return State::working(Service::kOptimizingStatus, 0.9 + 0.05);
    case Kind::complete: logBuildComplete(phase); return std::nullopt;
  }
  return std::nullopt;
}

std::shared_ptr<RebrickableCatalog> openBuiltCatalog(const QString& path) {
  std::shared_ptr<RebrickableCatalog> catalog;
  try {
    catalog = std::make_shared<RebrickableCatalog>(path);
  } catch (const RebrickableCatalog::OpenError&) {
    throw CatalogBuildError(Service::BuildError::databaseNotLoadable);
  }
  if (catalog->schemaVersion() != RebrickableSchema::kVersion)
    throw CatalogBuildError(Service::BuildError::databaseNotLoadable);
  if (catalog->setCount() == 0) throw CatalogBuildError(Service::BuildError::emptyDatabase);
  return catalog;
}

Inputs prepare(const Files& files) {
  if (!QDir().mkpath(files.folder))
    throw FileSystemError(QStringLiteral("Could not create the folder %1.").arg(files.folder));
  Inputs inputs{files, RebrickableCatalog::shared(),
                UserDefaults::standard().get<QString>(AppSettingsKeys::kCatalogLastModifiedHeader)};
  qCInfo(serviceLog(), "Starting CSV download to %s", qUtf8Printable(files.tableFolder()));
  return inputs;
}

namespace {

// Runs one step of the build; a failure other than a cancellation is told as the step's and
// the table's (`table` names the table the step is at when it fails).
template <typename Work>
void inStep(CatalogStepError::Step step, const QString& table, Work&& work) {
  try {
    work();
  } catch (const CancelledError&) {
    throw;
  } catch (const CatalogBuildError& error) {
    qCWarning(serviceLog(), "%s", error.what());
    throw;
  } catch (...) {
    const CatalogStepError error(step, table, std::current_exception());
    qCWarning(serviceLog(), "%s (%s)", error.what(), qUtf8Printable(error.detail()));
    throw error;
  }
}

Built downloadAndBuildFiles(const Inputs& inputs, const CancellationToken& token, const Reporter& report) {
  using Step = CatalogStepError::Step;
  const QSet<QString> oldNumbers = inputs.oldCatalog ? inputs.oldCatalog->allSetNumbers() : QSet<QString>();
  RebrickableDownloader downloader(inputs.files.tableFolder());
  Built built;
  if (inputs.storedLastModified) {
    // The answer is not consulted: a rebuild asked for is made either way.
    inStep(Step::checkingForUpdates, {}, [&] {
      built.lastModified = downloader.checkForUpdates(inputs.storedLastModified, token).lastModified;
    });
  }
  QString table;  // the one at work
  inStep(Step::downloading, table, [&] {
    downloader.downloadAll(
        [&](const QString& name, int done, int total) {
          table = name;
          report(downloadState(name, done, total));
        },
        token);
  });
  throwIfCancelled(token);

  const QString buildingFile = inputs.files.buildingFile();
  qCInfo(serviceLog(), "Building database at %s", qUtf8Printable(buildingFile));
  // A new table far shorter than the one in use is refused: the catalog in use stays.
  const RebrickableDatabaseBuilder::RowCounts liveRows = RebrickableDatabaseBuilder::rowCounts(inputs.files.liveFile());
  table.clear();
  inStep(Step::importing, table, [&] {
    try {
      RebrickableDatabaseBuilder::build(
          inputs.files.tableFolder(), buildingFile,
          [&](const RebrickableDatabaseBuilder::BuildPhase& phase) {
            if (phase.kind == RebrickableDatabaseBuilder::BuildPhase::Kind::importing) table = phase.tableName;
            if (const std::optional<State> state = buildState(phase)) report(*state);
          },
          token, liveRows);
    } catch (const EmptyTableError& error) {
      // A catalog without sets is what the check of the built file refuses too: one message for both.
      if (error.table() == QLatin1String("sets")) throw CatalogBuildError(Service::BuildError::emptyDatabase);
      throw;
    }
  });
  if (!inputs.storedLastModified) built.lastModified = publishedLastModified(downloader, token);

  const std::shared_ptr<RebrickableCatalog> catalog = openBuiltCatalog(buildingFile);
  built.setCount = catalog->setCount();
  built.newlyAdded = newlyAddedSets(oldNumbers, *catalog);
  return built;
}

}  // namespace

Built downloadAndBuild(const Inputs& inputs, const CancellationToken& token, const Reporter& report) {
  // The downloaded tables run to hundreds of megabytes; they are removed here, off the main thread,
  // once the new file no longer needs them, and on failure with the new file.
  try {
    Built built = downloadAndBuildFiles(inputs, token, report);
    QDir(inputs.files.tableFolder()).removeRecursively();
    return built;
  } catch (...) {
    cleanupAfterFailure(inputs.files);
    throw;
  }
}

void swapIn(const Files& files, const CancellationToken& token, const Reporter& report) {
  throwIfCancelled(token);
  report(State::working(Service::kFinalizingStatus, 0.95));

  // The shared catalog stays the old one until the new one is open, so no reader (the main
  // thread least of all) finds it cleared and opens a catalog itself meanwhile; the old one is
  // let go here, so closing it costs the main thread nothing either.
  moveIntoPlace(files.buildingFile(), files.liveFile());
  const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::openDefault(QStringList{files.liveFile()});
  RebrickableCatalog::replaceShared(catalog);
  if (!catalog) throw CatalogBuildError(Service::BuildError::databaseNotLoadable);
}

void finalize(const Built& built, const Reporter& report) {
  storeBuildKeys(built);
  qCInfo(serviceLog(), "Catalog validated: %lld sets loaded", qlonglong(built.setCount));
  if (built.newlyAdded) storeNewlyAdded(*built.newlyAdded);

  report(State::working(Service::kDoneStatus, 1.0));
  qCInfo(serviceLog(), "Catalog database updated and reloaded");
  NotificationCenter::defaultCenter().post(Service::kDidUpdateNotification);
}

void cleanupAfterFailure(const Files& files) {
  QFile::remove(files.buildingFile());
  QDir(files.tableFolder()).removeRecursively();
}

QStringList currentYearSetNumbers(const RebrickableCatalog& catalog, const QStringList& numbers) {
  const int year = QDate::currentDate().year();
  QStringList kept;
  for (const RebrickableCatalog::CatalogSetResult& set : catalog.setsByNumbers(numbers)) {
    if (set.year == year) kept.append(set.setNum);
  }
  return kept;
}

}  // namespace pellworth::CatalogBuildPipeline
