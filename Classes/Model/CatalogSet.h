#pragma once

#include "Decimal.h"
#include "ObjectStore/ManagedObject.h"

#include <QDateTime>

namespace pellworth {

class BrickSet;
class CachedInstructionURL;
class CachedPriceGuide;
class CatalogSetPart;

// The store's copy of one catalog set, shared by its owned copies, price guides and booklets.
class CatalogSet : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("CatalogSet"); }

  PELLWORTH_ATTRIBUTE(std::optional<QString>, setNumber, setSetNumber)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, name, setName)
  PELLWORTH_ATTRIBUTE(qint16, year, setYear)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, themeName, setThemeName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, themeGroup, setThemeGroup)
  PELLWORTH_ATTRIBUTE(qint32, pieceCount, setPieceCount)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, imageURL, setImageURL)
  PELLWORTH_ATTRIBUTE(std::optional<Decimal>, retailPrice, setRetailPrice)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, retailPriceCurrency, setRetailPriceCurrency)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateFirstAvailable, setDateFirstAvailable)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateLastAvailable, setDateLastAvailable)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, lastSyncDate, setLastSyncDate)

  QList<std::shared_ptr<BrickSet>> brickSets() const;
  QList<std::shared_ptr<CatalogSetPart>> catalogSetParts() const;
  QList<std::shared_ptr<CachedPriceGuide>> cachedPriceGuides() const;
  QList<std::shared_ptr<CachedInstructionURL>> cachedInstructions() const;

  // The inventory lines by their part's name (a missing part or name counts as empty text).
  QList<std::shared_ptr<CatalogSetPart>> sortedSetParts() const;
  // The booklets by description, without the "none" mark row.
  QList<std::shared_ptr<CachedInstructionURL>> instructionList() const;
  // Of the guides that hold a price, the newest used/sold one, else the newest used one, else the
  // newest of all; a guide without a fetch date counts as the oldest.
  std::shared_ptr<CachedPriceGuide> preferredPriceGuide() const;
  // The same among `guides` (a set's guides read beforehand).
  static std::shared_ptr<CachedPriceGuide> preferredPriceGuide(const QList<std::shared_ptr<CachedPriceGuide>>& guides);
};

}  // namespace pellworth
