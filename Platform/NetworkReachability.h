#pragma once

namespace pellworth {

// What the application's network monitor last reported, readable on any thread, so that work
// that needs the network (picture downloads) fails at once while the machine is known to be
// offline instead of waiting out its time-out. Nothing reported (no monitor, no backend) counts
// as online.
namespace NetworkReachability {

bool isKnownOffline();
void setKnownOffline(bool offline);

}  // namespace NetworkReachability
}  // namespace pellworth
