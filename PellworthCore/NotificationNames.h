#pragma once

#include <QString>

// The in-process notifications with which detail pages, secondary windows and the smart-collection
// editor reach the main window (posted on NotificationCenter::defaultCenter()).
namespace pellworth::NotificationNames {

inline const QString navigateToSet = QStringLiteral("Pellworth.navigateToSet");
inline const QString navigateToMinifig = QStringLiteral("Pellworth.navigateToMinifig");
inline const QString navigateToPart = QStringLiteral("Pellworth.navigateToPart");
inline const QString smartCollectionDidEdit = QStringLiteral("Pellworth.smartCollectionDidEdit");
inline const QString smartCollectionDidCreate = QStringLiteral("Pellworth.smartCollectionDidCreate");

}  // namespace pellworth::NotificationNames

// Their user-info keys.
namespace pellworth::NotificationKeys {

inline const QString setNum = QStringLiteral("setNum");    // navigateToSet: the set number (text)
inline const QString minifig = QStringLiteral("minifig");  // navigateToMinifig: the catalog minifigure record
inline const QString partNum = QStringLiteral("partNum");  // navigateToPart: the part number (text)
inline const QString id = QStringLiteral("id");            // smartCollectionDidCreate: the new collection's UUID
inline const QString name = QStringLiteral("name");        // smartCollectionDidCreate: its name (text)

}  // namespace pellworth::NotificationKeys
