#pragma once

#include <QString>

// Every user-defaults key of the catalog package, with the type of its value. The texts are
// those of stored profiles: never change one.
namespace pellworth::RebrickableKitSettingsKeys {

// QString: where the catalog tables are downloaded from (an http(s) address or a file:// folder);
// absent or empty: the public service.
inline const QString kCatalogOrigin = QStringLiteral("catalog.cdnOrigin");

}  // namespace pellworth::RebrickableKitSettingsKeys
