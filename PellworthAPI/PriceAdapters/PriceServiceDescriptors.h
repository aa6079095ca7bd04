#pragma once

#include "Providers/PricingProviderInfo.h"

#include <QList>

namespace pellworth {

// A service's descriptor with the pace its own rate limiter keeps.
struct PriceServiceDescriptor {
  PricingProviderInfo info;
  qint64 maxRequests = 1;  // requests allowed inside one window
  double interval = 1.0;   // window length in seconds
};

namespace PriceServiceDescriptors {

const PriceServiceDescriptor& brickLink();
const PriceServiceDescriptor& brickEconomy();
const PriceServiceDescriptor& rapidAPI();
const PriceServiceDescriptor& eBay();
const PriceServiceDescriptor& brickOwl();
// In registration order: bricklink, brickeconomy, rapidapi, ebay, brickowl.
QList<PriceServiceDescriptor> all();

}  // namespace PriceServiceDescriptors
}  // namespace pellworth
