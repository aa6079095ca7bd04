#pragma once

#include "PublicIP/PublicIPProvider.h"

#include <memory>

namespace pellworth {

// Where the rest of the system asks for the public address: one shared provider,
// an IpifyProvider over the standard user defaults with a 300-second cache until
// replaced.
namespace PublicIP {

// Calls the provider outside the holder's lock, so a slow request never blocks setProvider.
std::optional<QString> current();
void setProvider(std::shared_ptr<PublicIPProvider> provider);

}  // namespace PublicIP
}  // namespace pellworth
