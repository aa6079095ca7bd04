/*
 * Gives typed access to one inventory line, which joins a set with a part and a colour and carries
 * the quantity. The line is deleted with its set, but not with its part or colour.
 */
#pragma once

#include "ObjectStore/ManagedObject.h"

namespace pellworth {

class CatalogColor;
class CatalogPart;
class CatalogSet;
class PartInventoryEntry;

// One line of a catalog set's inventory: one part in one colour.
class CatalogSetPart : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("CatalogSetPart"); }

  PELLWORTH_ATTRIBUTE(qint32, quantity, setQuantity)
  PELLWORTH_ATTRIBUTE(bool, isSpare, setIsSpare)

  std::shared_ptr<CatalogSet> catalogSet() const;
  void setCatalogSet(const CatalogSet* value);
  // Null once the part was deleted, so callers have to check it.
  std::shared_ptr<CatalogPart> catalogPart() const;
  void setCatalogPart(const CatalogPart* value);
  std::shared_ptr<CatalogColor> catalogColor() const;
  void setCatalogColor(const CatalogColor* value);
  QList<std::shared_ptr<PartInventoryEntry>> partInventoryEntries() const;
};

}  // namespace pellworth
