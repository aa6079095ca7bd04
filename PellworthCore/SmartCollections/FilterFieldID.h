#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace pellworth {

// The field a rule tests. The raw value (the case name) is stored in rule texts and files,
// so the spelling of each case never changes.
enum class FilterFieldID {
  year,
  theme,
  pieceCount,
  setNumber,
  name,
  isFavorite,
  isDisposed,
  dateAdded,
  acquisitionType,
  overallCondition,
  builtStatus,
  stickerStatus,
  completeness,
  pricePaid,
  retired,
  partsTracked,
  partNumber,
  colorName,
  categoryName,
  quantityOwned,
  partNum,
  category,
  color,
  figNum,
  numParts,
  isWishlisted,
  sourceType,
  inMyCollection,
  onMyWishlist,
  containsPart,
  containsPartName,
  containsMinifig,
  containsMinifigName,
};

namespace FilterFieldIDs {
QString rawValue(FilterFieldID id);
// Exact, case-sensitive match of a raw value; anything else gives none.
std::optional<FilterFieldID> fromRawValue(const QString& raw);
// Every identifier in declaration order.
const QList<FilterFieldID>& allCases();
}  // namespace FilterFieldIDs

inline size_t qHash(FilterFieldID id, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(id), seed); }

}  // namespace pellworth
