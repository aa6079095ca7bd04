#pragma once

#include <QString>

// The in-process notifications with which detail pages, secondary windows and the smart-collection
// editor reach a main window (posted on NotificationCenter::defaultCenter()).
namespace pellworth::NotificationNames {

inline const QString kNavigateToSet = QStringLiteral("Pellworth.navigateToSet");
inline const QString kNavigateToMinifig = QStringLiteral("Pellworth.navigateToMinifig");
inline const QString kNavigateToPart = QStringLiteral("Pellworth.navigateToPart");
inline const QString kSmartCollectionDidEdit = QStringLiteral("Pellworth.smartCollectionDidEdit");
inline const QString kSmartCollectionDidCreate = QStringLiteral("Pellworth.smartCollectionDidCreate");

}  // namespace pellworth::NotificationNames

// Their user-info keys.
namespace pellworth::NotificationKeys {

inline const QString kSetNum = QStringLiteral("setNum");    // kNavigateToSet: the set number (text)
inline const QString kMinifig = QStringLiteral("minifig");  // kNavigateToMinifig: the catalog minifigure record
inline const QString kPartNum = QStringLiteral("partNum");  // kNavigateToPart: the part number (text)
inline const QString kId = QStringLiteral("id");            // kSmartCollectionDidCreate: the new collection's UUID
inline const QString kName = QStringLiteral("name");        // kSmartCollectionDidCreate: its name (text)
// The navigation requests and kSmartCollectionDidCreate: the scene id of the main window the user
// acted in (text). Absent (a separate window's request): the frontmost main window acts.
inline const QString kScene = QStringLiteral("scene");

}  // namespace pellworth::NotificationKeys
