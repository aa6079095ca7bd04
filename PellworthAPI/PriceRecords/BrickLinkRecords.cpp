/*
 * Turns the JSON nodes of a BrickLink answer into plain records by looking up camel-case keys. The
 * price guide decoder hands its item node to the item decoder and its detail list to the generic
 * list decoder. Records are filled by position, so the order of the lookups has to follow the
 * order of the members in the header.
 */
#include "PriceRecords/BrickLinkRecords.h"

namespace pellworth {

BrickLinkMeta BrickLinkMeta::fromJson(const JsonNode& node) {
  return BrickLinkMeta{node.at(QStringLiteral("description")).string(), node.at(QStringLiteral("message")).string(),
                       node.at(QStringLiteral("code")).integer()};
}

BrickLinkItemInfo BrickLinkItemInfo::fromJson(const JsonNode& node) {
  return BrickLinkItemInfo{node.at(QStringLiteral("no")).string(), node.at(QStringLiteral("type")).string()};
}

BrickLinkPriceDetailEntry BrickLinkPriceDetailEntry::fromJson(const JsonNode& node) {
  // The three neighbouring optional strings have the same type, so swapping two of them would
  // still compile and put one value into another's field.
  return BrickLinkPriceDetailEntry{
      node.at(QStringLiteral("quantity")).integer(),
      node.at(QStringLiteral("unitPrice")).string(),
      node.optionalString(QStringLiteral("sellerCountryCode")),
      node.optionalString(QStringLiteral("buyerCountryCode")),
      node.optionalString(QStringLiteral("dateOrdered")),
      node.optionalBoolean(QStringLiteral("shippingAvailable")),
  };
}

BrickLinkPriceGuide BrickLinkPriceGuide::fromJson(const JsonNode& node) {
  return BrickLinkPriceGuide{
      BrickLinkItemInfo::fromJson(node.at(QStringLiteral("item"))),
      node.at(QStringLiteral("newOrUsed")).string(),
      node.at(QStringLiteral("currencyCode")).string(),
      node.at(QStringLiteral("minPrice")).string(),
      node.at(QStringLiteral("maxPrice")).string(),
      node.at(QStringLiteral("avgPrice")).string(),
      node.at(QStringLiteral("qtyAvgPrice")).string(),
      node.at(QStringLiteral("unitQuantity")).integer(),
      node.at(QStringLiteral("totalQuantity")).integer(),
      node.optional(QStringLiteral("priceDetail"), &JsonDecode<QList<BrickLinkPriceDetailEntry>>::decode),
  };
}

}  // namespace pellworth
