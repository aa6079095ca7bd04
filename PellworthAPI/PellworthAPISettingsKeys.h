#pragma once

#include <QString>

// Every user-defaults key of the price-service package, with the type of its value. The texts are
// those of stored profiles: never change one.
namespace pellworth::PellworthAPISettingsKeys {

// QString each: a price service's base address; absent or empty: the public endpoint.
inline const QString kBrickLinkBaseURL = QStringLiteral("pricing.bricklink.baseURL");
inline const QString kBrickEconomyBaseURL = QStringLiteral("pricing.brickeconomy.baseURL");
inline const QString kRapidAPIBaseURL = QStringLiteral("pricing.rapidapi.baseURL");
inline const QString kBrickOwlBaseURL = QStringLiteral("pricing.brickowl.baseURL");
inline const QString kEBayBaseURL = QStringLiteral("pricing.ebay.baseURL");

// qint64 under "<prefix><service identifier>.<yyyy-MM-dd>": the calls made to a service that day
// (UTC), kept for a week.
inline const QString kDailyCallBudgetPrefix = QStringLiteral("DailyCallBudget.");

// QString: the public-address lookup's endpoint; absent or empty: the public one.
inline const QString kPublicIPEndpoint = QStringLiteral("PublicIP.endpoint");
// QString: the last public IPv4 address looked up.
inline const QString kPublicIPLastKnownGood = QStringLiteral("PublicIP.lastKnownGood");

}  // namespace pellworth::PellworthAPISettingsKeys
