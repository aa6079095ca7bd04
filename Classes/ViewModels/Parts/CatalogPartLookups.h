#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QHash>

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

}  // namespace pellworth
