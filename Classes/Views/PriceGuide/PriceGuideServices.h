#pragma once

#include "Services/CatalogSyncService.h"
#include "Views/PriceGuide/ListingsWindowHandle.h"

#include <QDateTime>

#include <functional>

namespace pellworth {

class CatalogSet;

// What the price cards call: the two price loads (blocking; the cards run them off the main
// thread), the clock of the timeframe texts and the opener of the listings window.
struct PriceGuideServices {
  using Outcome = CatalogSyncService::PriceSyncOutcome;

  std::function<Outcome(const QString& setNumber, const ObjectID& catalogSetID)> syncPrices;
  std::function<Outcome(const QString& setNumber, const ObjectID& catalogSetID, PricingCondition, PricingGuideType)>
      syncBrickLinkPriceGuide;
  std::function<QDateTime()> now;
  std::function<void(const ListingsWindowHandle&)> openListings;

  // The shared sync service, the system clock and the window manager.
  static PriceGuideServices standard();
  // The text a card shows for a failed load.
  static QString failureMessage(const Outcome& outcome);
  // Refreshes the set so that the guides the load stored show, then gives the card's note: the
  // failure's message, the no-data text when `stillEmpty()` holds after a good load, else none.
  static QString noteAfterLoad(CatalogSet& set, const Outcome& outcome, const std::function<bool()>& stillEmpty);

  // Runs syncPrices for the set off the main thread; `done` gets the outcome on the main thread
  // unless `card` is gone by then, so a late answer never touches a closed card.
  void loadAllPrices(QObject* card, const CatalogSet& set, std::function<void(const Outcome&)> done) const;
};

}  // namespace pellworth
