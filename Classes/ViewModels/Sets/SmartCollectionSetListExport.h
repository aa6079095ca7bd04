#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pellworth {

// The comma-separated file of the catalog sets a smart collection shows: the header
// "Set Number,Name,Year,Theme,Pieces", one line per set in list order, every line ended by a line
// feed, UTF-8 without a byte-order mark. Names and theme names are quoted with inner quotes
// doubled; set numbers and numbers are written as they are. The view writes the bytes with
// writeFileAtomically (Files/AtomicFileWrite.h) and shows a failure with showFailure.
namespace SmartCollectionSetListExport {

QByteArray csvText(const QList<RebrickableCatalog::CatalogSetResult>& rows,
                   const std::function<QString(int themeID)>& themeName);

// The file name the save panel proposes: the collection's name (or "Smart Collection") and ".csv".
QString proposedFileName(const std::optional<QString>& collectionName);

}  // namespace SmartCollectionSetListExport
}  // namespace pellworth
