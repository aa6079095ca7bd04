#pragma once

#include "Model/OwnedItem.h"

#include <QDateTime>

namespace pellworth {

class BrickSet;

// One minifigure record of the user: taken from an owned copy or loose, owned or wish-listed.
class MinifigCollectionItem : public OwnedItem {
 public:
  static QString entityName() { return QStringLiteral("MinifigCollectionItem"); }

  PELLWORTH_ATTRIBUTE(std::optional<QString>, figNum, setFigNum)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, name, setName)
  PELLWORTH_ATTRIBUTE(qint32, numParts, setNumParts)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, imgURL, setImgURL)
  PELLWORTH_ATTRIBUTE(qint32, quantity, setQuantity)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, sourceType, setSourceType)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, sourceSetNumber, setSourceSetNumber)
  PELLWORTH_ATTRIBUTE(bool, isWishlisted, setIsWishlisted)

  std::shared_ptr<BrickSet> sourceBrickSet() const;
  void setSourceBrickSet(const BrickSet* value);

  // The predicate of the figures the trash lists: trashed by themselves, not along with their
  // copy (those follow the copy back out or into deletion).
  static QString trashedOnItsOwnFormat() {
    return QStringLiteral("isTrashed == YES AND (sourceBrickSet == nil OR sourceBrickSet.isTrashed == NO)");
  }

  // Where the figure came from: the source copy's set name (else its number as stored), else
  // the display form of sourceSetNumber, else the name of the external source type.
  QString sourceDisplayName() const;
};

}  // namespace pellworth
