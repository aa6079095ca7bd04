/*
 * Runs the work of the cache and data tab through an Environment of replaceable functions, which
 * standard() ties to the shared services. Blocking work goes to runInBackground, whose second
 * function takes the result back into the model and on to the view as a signal. Update checks are
 * numbered, so that only the latest one may answer. Export and reset meet in exportThenReset,
 * which goes through writeExport and waits for its outcome before it deletes.
 */
#include "ViewModels/Settings/SettingsViewModel.h"

#include "Concurrency/BackgroundWork.h"
#include "DisplayFormatters.h"
#include "Files/AtomicFileWrite.h"
#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CSVExportImportService.h"
#include "Services/CatalogDatabaseService.h"

#include <QLocale>

namespace pellworth {

SettingsViewModel::Environment SettingsViewModel::Environment::standard() {
  Environment environment;
  environment.catalogService = &CatalogDatabaseService::shared();
  environment.imageCacheUsage = [] { return ImageCacheService::shared().diskUsage(); };
  environment.clearImageCache = [] { ImageCacheService::shared().clearAll(); };
  environment.resetCollection = [] { PersistenceController::shared().resetCollection(); };
  environment.collectionCSV = [](bool includeMinifigures) {
    // Sets and wishlist only, without reference ids or parts; the copy written before a reset
    // also keeps the loose minifigures, which the reset deletes too.
    const auto context = PersistenceController::shared().newBackgroundContext();
    // Trashed copies stay out of the file; the wishlist fetch below has no such filter.
    const auto copies = context->fetch<BrickSet>(
        FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == NO"))));
    const auto wishes = context->fetch<WishlistItem>(FetchRequest(WishlistItem::entityName()));
    QList<std::shared_ptr<MinifigCollectionItem>> figures;
    if (includeMinifigures)
      figures = context->fetch<MinifigCollectionItem>(FetchRequest(MinifigCollectionItem::entityName()));
    return CSVExportImportService::exportCSV(copies, wishes, figures, CSVExportOptions{});
  };
  return environment;
}

SettingsViewModel::SettingsViewModel(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
  // Both service signals are passed on as the one changed signal, so a listener reads the
  // catalog's state again from catalogService().
  connect(environment_.catalogService, &CatalogDatabaseService::stateChanged, this, &SettingsViewModel::changed);
  connect(environment_.catalogService, &CatalogDatabaseService::currentTaskChanged, this, &SettingsViewModel::changed);
}

QString SettingsViewModel::formatByteCount(qint64 bytes) {
  const QLocale locale;
  // From 1'000'000'000 bytes on, two decimals: 1'234'000'000 bytes give 1.234 and so "1.23 GB" in
  // a locale with a decimal point.
  if (bytes >= 1'000'000'000) {
    return QStringLiteral("%1 GB").arg(locale.toString(double(bytes) / 1e9, 'f', 2));
  }
  const double megabytes = double(bytes) / 1e6;
  // One decimal below 100 MB, none from there on: 45'300'000 bytes show as "45.3 MB", 250'000'000
  // as "250 MB".
  return QStringLiteral("%1 MB").arg(locale.toString(megabytes, 'f', megabytes < 100 ? 1 : 0));
}

void SettingsViewModel::setImageCacheSize(const QString& text) {
  if (text == imageCacheSize_) return;
  imageCacheSize_ = text;
  emit changed();
}

void SettingsViewModel::refreshImageCacheSize() {
  runInBackground(this, environment_.imageCacheUsage,
                  [this](qint64 bytes) { setImageCacheSize(formatByteCount(bytes)); });
}

void SettingsViewModel::clearImageCache() {
  runInBackground(
      this,
      [clear = environment_.clearImageCache, usage = environment_.imageCacheUsage] {
        // Clearing and measuring share one job, so the size is taken after the clearing has ended.
        // Both functions are captured by copy, and the worker does not touch the model.
        clear();
        return usage();
      },
      [this](qint64 bytes) { setImageCacheSize(formatByteCount(bytes)); });
}

QString SettingsViewModel::databaseText() const {
  const std::optional<qint64> size = catalogService().catalogFileSize();
  // No file size means no catalog file; a size without a build date is shown alone.
  if (!size) return localized(QStringLiteral("settings.cache.notDownloaded"));
  const QString sizeText = formatByteCount(*size);
  const std::optional<QDateTime> built = catalogService().lastBuildDate();
  if (!built) return sizeText;
  return localizedFormat(QStringLiteral("settings.cache.databaseSizeAndDate.%@.%@"),
                         {sizeText, formatOptionalDate(built)});
}

void SettingsViewModel::checkForUpdates() {
  updateCheck_ = UpdateCheck::running;
  // Each check takes the next number. When a second check starts before the first has answered,
  // the counter is 2 and the answer carrying 1 is dropped.
  const int generation = ++updateCheckGeneration_;
  emit changed();
  catalogService().checkForUpdates([guard = QPointer(this), generation](std::optional<bool> hasUpdates) {
    // The callback is handed to the service, so the model may be gone when it runs.
    if (!guard || generation != guard->updateCheckGeneration_) return;
    guard->updateCheck_ = !hasUpdates   ? UpdateCheck::failed
                          : *hasUpdates ? UpdateCheck::updateAvailable
                                        : UpdateCheck::upToDate;
    emit guard->changed();
  });
}

void SettingsViewModel::rebuildDatabase() { catalogService().startBuild(); }

void SettingsViewModel::cancelBuild() { catalogService().cancelBuild(); }

void SettingsViewModel::exportData(const QString& path, bool includeMinifigures) {
  writeExport(path, includeMinifigures, [this](const QString& failure) { emit exportFinished(failure); });
}

void SettingsViewModel::writeExport(const QString& path, bool includeMinifigures,
                                    std::function<void(const QString&)> done) {
  // Without a CSV function the failure is reported from inside this call; otherwise done runs
  // after the background job.
  if (!canExport()) return done(localized(QStringLiteral("settings.cache.exportUnavailable")));
  runInBackground(
      this,
      [csv = environment_.collectionCSV, path, includeMinifigures]() -> QString {
        // A collection that cannot be read is not written as an empty file.
        QByteArray text;
        try {
          text = csv(includeMinifigures).toUtf8();
        } catch (const ObjectStoreError& error) {
          return error.message();
        } catch (const std::exception& error) {
          return QString::fromUtf8(error.what());
        }
        // No value from the write means success and becomes the empty string, which
        // exportThenReset tests for.
        return writeFileAtomically(path, text).value_or(QString());
      },
      [done = std::move(done)](const QString& failure) { done(failure); });
}

void SettingsViewModel::resetCollection() {
  runInBackground(
      this,
      [reset = environment_.resetCollection]() -> QString {
        try {
          reset();
          return {};
        } catch (const ObjectStoreError& error) {
          return error.message();
        }
      },
      [this](const QString& failure) { emit resetFinished(failure); });
}

void SettingsViewModel::exportThenReset(const QString& path) {
  writeExport(path, true, [this](const QString& failure) {
    emit exportFinished(failure);
    // A failed read or write ends here, already reported, with the collection untouched.
    if (failure.isEmpty()) resetCollection();
  });
}

}  // namespace pellworth
