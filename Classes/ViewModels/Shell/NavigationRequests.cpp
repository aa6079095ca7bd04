#include "ViewModels/Shell/NavigationRequests.h"

#include "NotificationCenter.h"
#include "NotificationNames.h"

namespace pellworth {

namespace {
NotificationCenter& centerOr(NotificationCenter* center) {
  return center ? *center : NotificationCenter::defaultCenter();
}
}  // namespace

void postNavigateToSet(const QString& setNumber, NotificationCenter* center) {
  centerOr(center).post(NotificationNames::kNavigateToSet, {{NotificationKeys::kSetNum, setNumber}});
}

void postNavigateToMinifig(const RebrickableCatalog::CatalogMinifigResult& minifig, NotificationCenter* center) {
  centerOr(center).post(NotificationNames::kNavigateToMinifig,
                        {{NotificationKeys::kMinifig, QVariant::fromValue(minifig)}});
}

void postNavigateToPart(const QString& partNumber, NotificationCenter* center) {
  centerOr(center).post(NotificationNames::kNavigateToPart, {{NotificationKeys::kPartNum, partNumber}});
}

}  // namespace pellworth
