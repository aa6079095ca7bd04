/*
 * Keeps one process-wide atomic flag, false until the first report, stored with release order and
 * loaded with acquire order.
 */
#include "NetworkReachability.h"

#include <atomic>

namespace pellworth::NetworkReachability {

namespace {

std::atomic<bool> knownOffline{false};

}  // namespace

bool isKnownOffline() { return knownOffline.load(std::memory_order_acquire); }

void setKnownOffline(bool offline) { knownOffline.store(offline, std::memory_order_release); }

}  // namespace pellworth::NetworkReachability
