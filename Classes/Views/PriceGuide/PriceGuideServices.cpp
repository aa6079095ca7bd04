#include "Views/PriceGuide/PriceGuideServices.h"

#include "Concurrency/BackgroundWork.h"
#include "Localization.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Views/PriceGuide/ListingsWindow.h"

namespace pellworth {

PriceGuideServices PriceGuideServices::standard() {
  PriceGuideServices services;
  services.syncPrices = [](const QString& setNumber, const ObjectID& id) {
    return CatalogSyncService::shared().syncPrices(setNumber, id);
  };
  services.syncBrickLinkPriceGuide = [](const QString& setNumber, const ObjectID& id, PricingCondition condition,
                                        PricingGuideType guideType) {
    return CatalogSyncService::shared().syncBrickLinkPriceGuide(setNumber, id, condition, guideType);
  };
  services.now = [] { return QDateTime::currentDateTimeUtc(); };
  services.openListings = [](const ListingsWindowHandle& handle) { ListingsWindow::open(handle); };
  return services;
}

QString PriceGuideServices::failureMessage(const Outcome& outcome) {
  if (outcome.status == Outcome::Status::noProvider) return localized(QStringLiteral("priceGuide.noProvider"));
  if (outcome.status == Outcome::Status::notFound) return localized(QStringLiteral("priceGuide.notFound"));
  return localizedFormat(QStringLiteral("priceGuide.loadFailed %@"), {outcome.detail});
}

QString PriceGuideServices::noteAfterLoad(CatalogSet& set, const Outcome& outcome,
                                          const std::function<bool()>& stillEmpty) {
  if (ManagedObjectContext* context = set.managedObjectContext()) context->refresh(&set, true);
  if (outcome.failed()) return failureMessage(outcome);
  if (stillEmpty && stillEmpty()) return localized(QStringLiteral("priceGuide.noData"));
  return {};
}

void PriceGuideServices::loadAllPrices(QObject* card, const CatalogSet& set,
                                       std::function<void(const Outcome&)> done) const {
  runInBackground(
      networkLane(NetworkLane::prices), card,
      [sync = syncPrices, number = set.setNumber().value_or(QString()), id = set.objectID()] {
        return sync(number, id);
      },
      std::move(done));
}

}  // namespace pellworth
