#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(pellworth::RebrickableCatalog::CatalogMinifigResult)

namespace pellworth {

class NotificationCenter;

// How pages and other windows ask a main window to show something: the one of `scene` (the window
// the user acted in), or the frontmost main window when `scene` is empty. Any thread.
void postNavigateToSet(const QString& setNumber, const QString& scene = {}, NotificationCenter* center = nullptr);
void postNavigateToMinifig(const RebrickableCatalog::CatalogMinifigResult& minifig, const QString& scene = {},
                           NotificationCenter* center = nullptr);
void postNavigateToPart(const QString& partNumber, const QString& scene = {}, NotificationCenter* center = nullptr);

}  // namespace pellworth
