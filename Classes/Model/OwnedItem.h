#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"
#include "ObjectStore/ManagedObject.h"

#include <QDateTime>

namespace pellworth {

// What owned copies of sets and minifigure records share: how they were acquired, their
// condition, whether and how they left the collection, the user's notes and flags.
class OwnedItem : public ManagedObject {
 public:
  PELLWORTH_ATTRIBUTE(std::optional<QString>, acquisitionType, setAcquisitionType)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, acquisitionDate, setAcquisitionDate)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, acquisitionSource, setAcquisitionSource)
  PELLWORTH_ATTRIBUTE(std::optional<Decimal>, pricePaid, setPricePaid)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, priceCurrency, setPriceCurrency)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, overallCondition, setOverallCondition)
  PELLWORTH_ATTRIBUTE(bool, isDisposed, setIsDisposed)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, disposalType, setDisposalType)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, disposalDate, setDisposalDate)
  PELLWORTH_ATTRIBUTE(std::optional<Decimal>, disposalPrice, setDisposalPrice)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, disposalCurrency, setDisposalCurrency)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, disposalNotes, setDisposalNotes)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, referenceID, setReferenceID)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, notes, setNotes)
  PELLWORTH_ATTRIBUTE(bool, isFavorite, setIsFavorite)
  PELLWORTH_ATTRIBUTE(bool, isTrashed, setIsTrashed)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, trashedDate, setTrashedDate)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateAdded, setDateAdded)

  // Stores the type's raw value ("gift").
  void setAcquisitionType(AcquisitionType type) { setAcquisitionType(std::optional<QString>(rawValue(type))); }
};

}  // namespace pellworth
