/*
 * Maps field identifiers to their stored text and back through one constant table. Going to text
 * indexes the table by the case's number, while reading text searches it, and allCases copies its
 * order. The index lookup depends on the rows standing in enum order, which is checked at compile
 * time.
 */
#include "SmartCollections/FilterFieldID.h"

#include <QList>

#include <array>
#include <utility>

namespace pellworth {

namespace {
using F = FilterFieldID;
// A new case needs a row at the same position as in the enum, and the array size raised with it.
constexpr std::array<std::pair<F, const char*>, 33> kRawValues{{
    {F::year, "year"},
    {F::theme, "theme"},
    {F::pieceCount, "pieceCount"},
    {F::setNumber, "setNumber"},
    {F::name, "name"},
    {F::isFavorite, "isFavorite"},
    {F::isDisposed, "isDisposed"},
    {F::dateAdded, "dateAdded"},
    {F::acquisitionType, "acquisitionType"},
    {F::overallCondition, "overallCondition"},
    {F::builtStatus, "builtStatus"},
    {F::stickerStatus, "stickerStatus"},
    {F::completeness, "completeness"},
    {F::pricePaid, "pricePaid"},
    {F::retired, "retired"},
    {F::partsTracked, "partsTracked"},
    {F::partNumber, "partNumber"},
    {F::colorName, "colorName"},
    {F::categoryName, "categoryName"},
    {F::quantityOwned, "quantityOwned"},
    {F::partNum, "partNum"},
    {F::category, "category"},
    {F::color, "color"},
    {F::figNum, "figNum"},
    {F::numParts, "numParts"},
    {F::isWishlisted, "isWishlisted"},
    {F::sourceType, "sourceType"},
    {F::inMyCollection, "inMyCollection"},
    {F::onMyWishlist, "onMyWishlist"},
    {F::containsPart, "containsPart"},
    {F::containsPartName, "containsPartName"},
    {F::containsMinifig, "containsMinifig"},
    {F::containsMinifigName, "containsMinifigName"},
}};

// Also catches a missing row: the unfilled last element is zero-initialised, so it reads as year,
// number 0, where index 32 is expected.
constexpr bool inDeclarationOrder() {
  for (size_t i = 0; i < kRawValues.size(); ++i) {
    if (static_cast<size_t>(kRawValues[i].first) != i) return false;
  }
  return true;
}
static_assert(inDeclarationOrder(), "raw values are looked up by case index");
}  // namespace

namespace FilterFieldIDs {

QString rawValue(FilterFieldID id) { return QString::fromLatin1(kRawValues[static_cast<size_t>(id)].second); }

// The whole text must match, so "partNum" and "partNumber" stay distinct.
std::optional<FilterFieldID> fromRawValue(const QString& raw) {
  for (const auto& [id, text] : kRawValues) {
    if (raw == QLatin1String(text)) return id;
  }
  return std::nullopt;
}

// Built from the table on the first call, then shared by reference.
const QList<FilterFieldID>& allCases() {
  static const QList<FilterFieldID> cases = [] {
    QList<FilterFieldID> list;
    for (const auto& entry : kRawValues) list.append(entry.first);
    return list;
  }();
  return cases;
}

}  // namespace FilterFieldIDs
}  // namespace pellworth
