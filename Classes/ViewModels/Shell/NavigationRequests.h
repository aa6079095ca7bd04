#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(pellworth::RebrickableCatalog::CatalogMinifigResult)

namespace pellworth {

class NotificationCenter;

// How other windows ask the main window to show something. Any thread.
void postNavigateToSet(const QString& setNumber, NotificationCenter* center = nullptr);
void postNavigateToMinifig(const RebrickableCatalog::CatalogMinifigResult& minifig,
                           NotificationCenter* center = nullptr);
void postNavigateToPart(const QString& partNumber, NotificationCenter* center = nullptr);

}  // namespace pellworth
