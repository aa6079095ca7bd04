#include "Images/ImageCacheService.h"

#include "ApplicationIdentity.h"
#include "UserDefaults.h"

#include <QDir>
#include <QStandardPaths>

namespace pellworth {

namespace {

// The image hosts are settings so that a test or a mirror can stand in for them.
constexpr auto kCatalogImageHostKey = "imageCache.catalogImageHost";
constexpr auto kFallbackImageBaseKey = "imageCache.fallbackImageBaseURL";

QString defaultApplicationFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(bundleIdentifier());
}

}  // namespace

ImageCacheConfiguration ImageCacheConfiguration::fromDefaults(const UserDefaults& defaults) {
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = defaultApplicationFolder();
  configuration.catalogImageHost =
      defaults.get<QString>(kCatalogImageHostKey).value_or(configuration.catalogImageHost);
  configuration.fallbackImageBaseURL =
      defaults.get<QString>(kFallbackImageBaseKey).value_or(configuration.fallbackImageBaseURL);
  return configuration;
}

ImageCacheService& ImageCacheService::shared() {
  static ImageCacheService* const instance =
      new ImageCacheService(ImageCacheConfiguration::fromDefaults(UserDefaults::standard()));
  return *instance;
}

}  // namespace pellworth
