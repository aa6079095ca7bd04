/*
 * Chooses the application's data folder. url() feeds the user's data location and the bundle
 * identifier into resolve(), which does the choosing and can be run on any base folder.
 */
#include "AppSupportDirectory.h"

#include "AppLogger.h"
#include "ApplicationIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pellworth {

namespace {

const QString kLegacyFolderName = QStringLiteral("Pellworth");

QString baseFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) {
    base = QDir::homePath() + QStringLiteral("/.local/share");
    qCWarning(AppLogger::general()) << "No user data folder reported; using" << base;
  }
  return base;
}

}  // namespace

QString AppSupportDirectory::resolve(const QString& base, const std::optional<QString>& bundleIdentifier) {
  // A missing or empty identifier falls back to the legacy name, which makes both candidates below
  // the same folder.
  const QString folderName = bundleIdentifier && !bundleIdentifier->isEmpty() ? *bundleIdentifier : kLegacyFolderName;
  const QString primary = QDir(base).filePath(folderName);
  if (QFileInfo::exists(primary)) return primary;
  const QString legacy = QDir(base).filePath(kLegacyFolderName);
  if (QFileInfo::exists(legacy)) return legacy;
  if (!QDir().mkpath(primary)) {
    qCWarning(AppLogger::general()) << "Could not create the application folder" << primary;
  }
  return primary;
}

const QString& AppSupportDirectory::url() {
  // The static is initialised on the first call, so a later change of identifier or environment
  // has no effect.
  static const QString folder = resolve(baseFolder(), mainBundleIdentifier());
  return folder;
}

}  // namespace pellworth
