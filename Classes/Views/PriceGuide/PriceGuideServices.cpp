/*
 * Binds the price cards' calls to the application's shared services and turns load outcomes into
 * notes. standard() fills the function members; loadPrices and loadBrickLinkGuide read the set's
 * number and ID at once, then hand `loads` a closure to run under a kind that names the load. An
 * outcome becomes text through noteFor, while offersSettings tells whether settingsLink's button
 * belongs under it.
 */
#include "Views/PriceGuide/PriceGuideServices.h"

#include "Localization.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/PricingProviderRegistry.h"
#include "Views/PriceGuide/ListingsWindow.h"
#include "Views/PriceGuide/PriceGuideTexts.h"
#include "Views/Shell/SceneWindows.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace pellworth {

PriceGuideServices PriceGuideServices::standard() {
  PriceGuideServices services;
  services.syncPrices = [](const QString& setNumber, const ObjectID& id, const QString& providerID) {
    return CatalogSyncService::shared().syncPrices(setNumber, id, providerID);
  };
  services.syncBrickLinkPriceGuide = [](const QString& setNumber, const ObjectID& id, PricingCondition condition,
                                        PricingGuideType guideType) {
    return CatalogSyncService::shared().syncBrickLinkPriceGuide(setNumber, id, condition, guideType);
  };
  services.now = [] { return QDateTime::currentDateTimeUtc(); };
  services.openListings = [](const ListingsWindowHandle& handle) { ListingsWindow::open(handle); };
  services.openCredentialSettings = [] { SceneWindows::openSettings(SettingsPage::apiKeys); };
  services.budgetSpent = [](const QString& providerID) {
    for (const auto& provider : PricingProviderRegistry::shared().providers()) {
      if (provider->info().id == providerID) return !provider->budget().hasBudget();
    }
    // An ID that no registered provider carries counts as not spent, so idleNote gives no text for
    // it.
    return false;
  };
  return services;
}

// Two statuses have fixed texts; any other outcome gives its own detail, even one that did not
// fail, so check failed() first, as noteFor does.
QString PriceGuideServices::failureMessage(const Outcome& outcome) {
  if (outcome.status == Outcome::Status::noProvider) return localized(QStringLiteral("priceGuide.noProvider"));
  if (outcome.status == Outcome::Status::notFound) return localized(QStringLiteral("priceGuide.notFound"));
  return outcome.detail;
}

// The failure is tested first, so an empty card still tells why its load failed. An unset
// `stillEmpty` counts as not empty and gives no note.
QString PriceGuideServices::noteFor(const std::optional<Outcome>& outcome, const std::function<bool()>& stillEmpty) {
  if (!outcome) return {};
  if (outcome->failed()) return failureMessage(*outcome);
  if (stillEmpty && stillEmpty()) return localized(QStringLiteral("priceGuide.noData"));
  return {};
}

bool PriceGuideServices::offersSettings(const std::optional<Outcome>& outcome) {
  return outcome && outcome->failed() && outcome->credentialsRefused;
}

// The row is returned without a parent, so the caller has to give it one or delete it.
QWidget* PriceGuideServices::settingsLink() const {
  if (!openCredentialSettings) return nullptr;
  auto* link = new QPushButton(localized(QStringLiteral("priceGuide.openAPIKeys")));
  link->setObjectName(QStringLiteral("openAPIKeys"));
  // The lambda holds its own copy of the function, so a click still works once this struct is
  // gone.
  QObject::connect(link, &QPushButton::clicked, link, [open = openCredentialSettings] { open(); });
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(link);
  line->addStretch(1);
  return row;
}

QString PriceGuideServices::idleNote(const QString& providerID, const QString& displayName) const {
  // An unset budgetSpent is treated as calls being left, since calling an empty std::function
  // would throw.
  if (!budgetSpent || !budgetSpent(providerID)) return {};
  return localizedFormat(QStringLiteral("priceFailure.dailyLimit %@"), {displayName});
}

void PriceGuideServices::refresh(CatalogSet& set) {
  if (ManagedObjectContext* context = set.managedObjectContext()) context->refresh(&set, true);
}

// The prefix and the two raw values joined by a bar keep the guides of one set apart from each
// other and from serviceKind's bare ID.
QString PriceGuideServices::guideKind(PricingCondition condition, PricingGuideType guideType) {
  return QStringLiteral("bricklink:") + PriceGuideTexts::variantKey(condition, guideType);
}

// Also false, with nothing started, when the set has no number. The closure copies the function,
// number and ID and captures neither the set nor this struct, so it touches no managed object off
// the main thread and may outlive both.
bool PriceGuideServices::loadPrices(const CatalogSet& set, const QString& providerID) const {
  const std::optional<QString> number = set.setNumber();
  if (!number) return false;
  return loads->start(set.objectID(), serviceKind(providerID),
                      [sync = syncPrices, number = *number, id = set.objectID(), providerID] {
                        return sync(number, id, providerID);
                      });
}

// Works as loadPrices does, but under the guide's own kind, and the closure also carries the
// condition and guide type.
bool PriceGuideServices::loadBrickLinkGuide(const CatalogSet& set, PricingCondition condition,
                                            PricingGuideType guideType) const {
  const std::optional<QString> number = set.setNumber();
  if (!number) return false;
  return loads->start(set.objectID(), guideKind(condition, guideType),
                      [sync = syncBrickLinkPriceGuide, number = *number, id = set.objectID(), condition, guideType] {
                        return sync(number, id, condition, guideType);
                      });
}

}  // namespace pellworth
