#pragma once

#include <QString>

// Every user-defaults key of the core package, with the type of its value. The texts are those of
// stored profiles: never change one.
namespace pellworth::PellworthCoreSettingsKeys {

// QString: the catalog's image host, whose set pictures have a stand-in on the fallback host.
inline const QString kCatalogImageHost = QStringLiteral("imageCache.catalogImageHost");
// QString: the base address of the stand-in pictures.
inline const QString kFallbackImageBaseURL = QStringLiteral("imageCache.fallbackImageBaseURL");

}  // namespace pellworth::PellworthCoreSettingsKeys
