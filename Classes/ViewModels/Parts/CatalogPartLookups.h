#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Parts/PartLine.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace pellworth {

// The catalog texts of one inventory line, with the fallbacks for rows the catalog lacks.
struct CatalogLineTexts {
  QString partName;
  QString colorName;
  QString colorHex;
  bool isTransparent = false;
  QString category;
};

// The colours, parts and category names of one load, each looked up once (a category even when
// it has no name). Not shared between loads.
class CatalogPartLookups {
 public:
  explicit CatalogPartLookups(const RebrickableCatalog& catalog) : catalog_(catalog) {}

  CatalogLineTexts texts(const QString& partNum, int colorID);

 private:
  const RebrickableCatalog& catalog_;
  QHash<int, RebrickableCatalog::CatalogColorResult> colors_;
  QHash<QString, RebrickableCatalog::CatalogPartResult> parts_;
  QHash<int, QString> categories_;
};

// "3001-4": a part number and a colour id.
inline QString partLineKey(const QString& partNum, int colorID) { return partNum + u'-' + QString::number(colorID); }

// A quantity held to the 32 bits of a part line.
inline qint32 clampedQuantity(qint64 value) {
  return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// The line of a parts list (the checklist's or the parts tab's) for one inventory line: its key,
// part, colour, texts, picture and quantity.
inline PartLine catalogLine(CatalogPartLookups& lookups, const RebrickableCatalog::CatalogInventoryPartResult& line) {
  const CatalogLineTexts texts = lookups.texts(line.partNum, line.colorID);
  PartLine row;
  row.id = partLineKey(line.partNum, line.colorID);
  row.partNum = line.partNum;
  row.partName = texts.partName;
  row.colorID = line.colorID;
  row.colorName = texts.colorName;
  row.colorHex = texts.colorHex;
  row.isTransparent = texts.isTransparent;
  row.category = texts.category;
  row.imgURL = line.imgURL;
  row.quantity = clampedQuantity(line.quantity);
  return row;
}

}  // namespace pellworth
