/*
 * Gives typed access to a stored part, which many inventory lines can share. Deleting it keeps
 * those lines, and CatalogSet::sortedSetParts() then sorts them under empty text.
 */
#pragma once

#include "ObjectStore/ManagedObject.h"

namespace pellworth {

class CatalogSetPart;

// The store's copy of one catalog part.
class CatalogPart : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("CatalogPart"); }

  PELLWORTH_ATTRIBUTE(std::optional<QString>, partNumber, setPartNumber)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, name, setName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, categoryName, setCategoryName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, imageURL, setImageURL)

  QList<std::shared_ptr<CatalogSetPart>> catalogSetParts() const;
};

}  // namespace pellworth
