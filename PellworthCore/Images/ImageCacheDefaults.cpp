/*
 * Assembles the image cache's configuration from the stored settings and gives access to the one
 * service shared by the process. The three static methods at the end work on the same slot:
 * shared() hands it a factory for the service, while sharedIfMade() passes none and so only
 * reports what is there.
 */
#include "Images/ImageCacheService.h"

#include "AppSupportDirectory.h"
#include "Concurrency/SharedInstance.h"
#include "NetworkReachability.h"
#include "PellworthCoreSettingsKeys.h"
#include "UserDefaults.h"

namespace pellworth {

ImageCacheConfiguration ImageCacheConfiguration::fromDefaults(const UserDefaults& defaults) {
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = AppSupportDirectory::url();
  configuration.isOffline = NetworkReachability::isKnownOffline;
  // A setting that is absent leaves the configuration's initial value in place.
  configuration.catalogImageHost =
      defaults.get<QString>(PellworthCoreSettingsKeys::kCatalogImageHost).value_or(configuration.catalogImageHost);
  configuration.fallbackImageBaseURL = defaults.get<QString>(PellworthCoreSettingsKeys::kFallbackImageBaseURL)
                                           .value_or(configuration.fallbackImageBaseURL);
  return configuration;
}

namespace {

SharedInstance<ImageCacheService>& sharedService() {
  // A function-local static is constructed on the first call, even with several threads calling,
  // so the slot does not depend on the initialisation order of other files.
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
