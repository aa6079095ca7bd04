/*
 * Picks the platform name at compile time: "macos" on Apple targets, otherwise "linux".
 */
#include "PlatformInfo.h"

namespace pellworth::platform {

const char* platformName() {
#if defined(Q_OS_MACOS) || defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

}  // namespace pellworth::platform
