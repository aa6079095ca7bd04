#include "Images/ImageCacheService.h"

#include "AppSupportDirectory.h"
#include "Concurrency/SharedInstance.h"
#include "UserDefaults.h"

namespace pellworth {

namespace {

// The image hosts are settings so that a test or a mirror can stand in for them.
constexpr auto kCatalogImageHostKey = "imageCache.catalogImageHost";
constexpr auto kFallbackImageBaseKey = "imageCache.fallbackImageBaseURL";

}  // namespace

ImageCacheConfiguration ImageCacheConfiguration::fromDefaults(const UserDefaults& defaults) {
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = AppSupportDirectory::url();
  configuration.catalogImageHost = defaults.get<QString>(kCatalogImageHostKey).value_or(configuration.catalogImageHost);
  configuration.fallbackImageBaseURL =
      defaults.get<QString>(kFallbackImageBaseKey).value_or(configuration.fallbackImageBaseURL);
  return configuration;
}

namespace {

SharedInstance<ImageCacheService>& sharedService() {
  static SharedInstance<ImageCacheService> slot;
  return slot;
}

}  // namespace

ImageCacheService& ImageCacheService::shared() {
  return sharedService().get([] {
    return std::make_unique<ImageCacheService>(ImageCacheConfiguration::fromDefaults(UserDefaults::standard()));
  });
}

ImageCacheService* ImageCacheService::sharedIfMade() { return sharedService().existing(); }

void ImageCacheService::releaseShared() { sharedService().release(); }

}  // namespace pellworth
