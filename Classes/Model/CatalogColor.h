/*
 * Gives typed access to a stored colour, which many inventory lines can share. Deleting it leaves
 * those lines in the store without a colour.
 */
#pragma once

#include "ObjectStore/ManagedObject.h"

namespace pellworth {

class CatalogSetPart;

// The store's copy of one catalog colour.
class CatalogColor : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("CatalogColor"); }

  // The only indexed attribute of this entity.
  PELLWORTH_ATTRIBUTE(qint32, colorID, setColorID)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, name, setName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, hexCode, setHexCode)
  PELLWORTH_ATTRIBUTE(bool, isTransparent, setIsTransparent)

  QList<std::shared_ptr<CatalogSetPart>> catalogSetParts() const;
};

}  // namespace pellworth
