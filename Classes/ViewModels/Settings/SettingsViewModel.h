#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pellworth {

class CatalogDatabaseService;

// The state behind the cache and data tab, one per tab: the image caches' disk usage, the
// answer of the last catalog update check started here, and the export and reset of the
// collection. The catalog's own state is the shared service's.
class SettingsViewModel : public QObject {
  Q_OBJECT

 public:
  // What the tab works on. The blocking functions run on a worker thread.
  struct Environment {
    CatalogDatabaseService* catalogService = nullptr;
    std::function<qint64()> imageCacheUsage;
    std::function<void()> clearImageCache;
    // Deletes the collection; throws when nothing could be deleted.
    std::function<void()> resetCollection;
    // The collection CSV text, with the loose minifigure copies or without; throws when the
    // collection cannot be read. Unset while this build has no collection export.
    std::function<QString(bool includeMinifigures)> collectionCSV;

    // Over the shared catalog service, image cache and collection store.
    static Environment standard();
  };

  // The outcome of the last update check started from this tab.
  enum class UpdateCheck { none, running, upToDate, updateAvailable, failed };

  static inline const QString kCalculating = QStringLiteral("Calculating...");

  explicit SettingsViewModel(Environment environment, QObject* parent = nullptr);

  CatalogDatabaseService& catalogService() const { return *environment_.catalogService; }

  const QString& imageCacheSize() const { return imageCacheSize_; }
  void setImageCacheSize(const QString& text);
  void refreshImageCacheSize();
  // Clears the image caches, then measures them again.
  void clearImageCache();

  // "Not downloaded", the file size, or the size and the build date.
  QString databaseText() const;
  UpdateCheck updateCheck() const { return updateCheck_; }
  void checkForUpdates();
  void rebuildDatabase();
  // Stops the running build; its partial files are removed by the service.
  void cancelBuild();

  bool canExport() const { return bool(environment_.collectionCSV); }
  // Writes the collection (owned and wish-listed sets; the loose minifigures too when asked) to
  // `path` in one step; reports through exportFinished.
  void exportData(const QString& path, bool includeMinifigures = false);
  void resetCollection();
  // Writes everything the reset deletes (minifigure copies included) to `path`; only when that
  // file was written does the reset follow.
  void exportThenReset(const QString& path);

  // Megabytes or gigabytes in decimal units.
  static QString formatByteCount(qint64 bytes);

 signals:
  void changed();
  // `failure` is empty when the file was written.
  void exportFinished(const QString& failure);
  void resetFinished(const QString& failure);

 private:
  void writeExport(const QString& path, bool includeMinifigures, std::function<void(const QString&)> done);

  const Environment environment_;
  QString imageCacheSize_ = kCalculating;
  UpdateCheck updateCheck_ = UpdateCheck::none;
  int updateCheckGeneration_ = 0;
};

}  // namespace pellworth
