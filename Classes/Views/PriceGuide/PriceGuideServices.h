#pragma once

#include "Services/CatalogSyncService.h"
#include "Views/PriceGuide/ListingsWindowHandle.h"
#include "Views/PriceGuide/PriceLoads.h"

#include <QDateTime>

#include <functional>

class QWidget;

namespace pellworth {

class CatalogSet;

// What the price cards call: the two price loads (blocking; the cards run them off the main
// thread through `loads`), the clock of the timeframe texts and the opener of the listings window.
struct PriceGuideServices {
  using Outcome = CatalogSyncService::PriceSyncOutcome;

  std::function<Outcome(const QString& setNumber, const ObjectID& catalogSetID, const QString& providerID)> syncPrices;
  std::function<Outcome(const QString& setNumber, const ObjectID& catalogSetID, PricingCondition, PricingGuideType)>
      syncBrickLinkPriceGuide;
  std::function<QDateTime()> now;
  std::function<void(const ListingsWindowHandle&)> openListings;
  // Whether the service's calls of today are used up (so that no load, daily or asked for, can run).
  std::function<bool(const QString& providerID)> budgetSpent;
  // Opens Settings on its API keys, where a refused credential is mended.
  std::function<void()> openCredentialSettings;
  PriceLoads* loads = &PriceLoads::shared();

  // The shared sync service, the system clock, the window manager and the application's loads.
  static PriceGuideServices standard();
  // The text a card shows for a failed load.
  static QString failureMessage(const Outcome& outcome);
  // The card's note for a load's outcome: the failure's message, the no-data text when
  // `stillEmpty()` holds after a good load, else none.
  static QString noteFor(const std::optional<Outcome>& outcome, const std::function<bool()>& stillEmpty);
  // Whether the outcome is a failure mended in Settings: the service refused the credentials.
  static bool offersSettings(const std::optional<Outcome>& outcome);
  // The button under such a failure's note that opens Settings on its API keys; none without
  // openCredentialSettings.
  QWidget* settingsLink() const;
  // The note of a card without prices and without a note of its own load: that the service's
  // calls of today are used up, when they are.
  QString idleNote(const QString& providerID, const QString& displayName) const;
  // Refreshes the set so that the guides a load stored show.
  static void refresh(CatalogSet& set);

  // The load kinds of `loads`: a whole service's load, one BrickLink guide's.
  static QString serviceKind(const QString& providerID) { return providerID; }
  static QString guideKind(PricingCondition condition, PricingGuideType guideType);

  // Starts the prices load of the service for the set; false while one runs.
  bool loadPrices(const CatalogSet& set, const QString& providerID) const;
  // Starts the load of one BrickLink guide for the set; false while one runs.
  bool loadBrickLinkGuide(const CatalogSet& set, PricingCondition condition, PricingGuideType guideType) const;
};

}  // namespace pellworth
