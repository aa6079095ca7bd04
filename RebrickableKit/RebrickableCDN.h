#pragma once

#include <QString>

// Where the catalog service publishes its tables and part images. Every URL shares one
// origin, read from the user-defaults key RebrickableKitSettingsKeys::kCatalogOrigin (default:
// the public service), so a mirror, a file:// folder or a test server can stand in for it.
namespace pellworth::RebrickableCDN {

QString defaultOrigin();
// The configured origin without a trailing slash.
QString origin();

QString partsBaseURL();      // origin + "/media/parts/"
QString downloadsBaseURL();  // origin + "/media/downloads"
// origin + "/media/parts/ldraw/<color id>/<part number>.png"; the part number is not escaped.
QString partImageURL(const QString& partNumber, qint64 colorID);

}  // namespace pellworth::RebrickableCDN
