#pragma once

#include "ObjectStore/ManagedObject.h"

namespace pellworth {

class BrickSet;
class CatalogSetPart;

// The checklist state of one inventory line for one owned copy.
class PartInventoryEntry : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("PartInventoryEntry"); }

  PELLWORTH_ATTRIBUTE(qint32, quantityOwned, setQuantityOwned)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, partCondition, setPartCondition)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, notes, setNotes)
  // The checklist line the count belongs to. Set for a minifigure's line, whose count has no
  // inventory line of the set ("fig-000001:3001-4"); absent on lines of the set itself.
  PELLWORTH_ATTRIBUTE(std::optional<QString>, lineKey, setLineKey)

  struct FigureLine {
    QString figNum;
    QString partNum;
    int colorID = 0;
    bool operator==(const FigureLine&) const = default;
  };
  static QString figureLineKey(QStringView figNum, QStringView partNum, int colorID);
  // None for a key of another form. The colour is the number after the last "-" before it
  // ("78c12--1": colour -1).
  static std::optional<FigureLine> figureLine(QStringView lineKey);

  std::shared_ptr<BrickSet> brickSet() const;
  void setBrickSet(const BrickSet* value);
  std::shared_ptr<CatalogSetPart> catalogSetPart() const;
  void setCatalogSetPart(const CatalogSetPart* value);
};

}  // namespace pellworth
