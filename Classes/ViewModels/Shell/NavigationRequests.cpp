/*
 * Turns a request to show a set, a minifigure or a part into a notification: the chosen name and
 * payload key go to one helper, which builds the payload and posts it on the given center, or on
 * the default one for null.
 */
#include "ViewModels/Shell/NavigationRequests.h"

#include "NotificationCenter.h"
#include "NotificationNames.h"

namespace pellworth {

namespace {
void post(NotificationCenter* center, const QString& name, const QString& key, const QVariant& value,
          const QString& scene) {
  QVariantMap info{{key, value}};
  // An empty scene adds no key at all, so the payload then holds one entry instead of two.
  if (!scene.isEmpty()) info.insert(NotificationKeys::kScene, scene);
  (center ? *center : NotificationCenter::defaultCenter()).post(name, info);
}
}  // namespace

void postNavigateToSet(const QString& setNumber, const QString& scene, NotificationCenter* center) {
  post(center, NotificationNames::kNavigateToSet, NotificationKeys::kSetNum, setNumber, scene);
}

void postNavigateToMinifig(const RebrickableCatalog::CatalogMinifigResult& minifig, const QString& scene,
                           NotificationCenter* center) {
  post(center, NotificationNames::kNavigateToMinifig, NotificationKeys::kMinifig, QVariant::fromValue(minifig), scene);
}

void postNavigateToPart(const QString& partNumber, const QString& scene, NotificationCenter* center) {
  post(center, NotificationNames::kNavigateToPart, NotificationKeys::kPartNum, partNumber, scene);
}

}  // namespace pellworth
