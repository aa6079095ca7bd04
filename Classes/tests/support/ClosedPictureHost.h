#pragma once

#include "RebrickableKitSettingsKeys.h"
#include "UserDefaults.h"

namespace pellworth::test {

// Where the app's tests take the catalog's pictures from: a closed port of this machine, so a
// window that shows parts never asks the public host. A test that names a host of its own puts
// this one back when it ends.
inline const QString kClosedPictureHost = QStringLiteral("http://127.0.0.1:9");

inline void useClosedPictureHost() {
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, kClosedPictureHost);
}

inline bool picturesComeFromTheClosedHost() {
  return UserDefaults::standard().get<QString>(RebrickableKitSettingsKeys::kCatalogOrigin) == kClosedPictureHost;
}

}  // namespace pellworth::test
