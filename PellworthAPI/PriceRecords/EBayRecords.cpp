/*
 * Decodes eBay's token and search answers from JSON nodes into records, working from the outside
 * in: the search response decodes its summaries, a summary its price and shipping options, and a
 * shipping option its cost. Token and price fields go through at(), search and summary fields
 * through the optional lookups, so a listing with gaps can still be kept. Initialisers are
 * positional and must follow the member order in the header.
 */
#include "PriceRecords/EBayRecords.h"

namespace pellworth {

EBayTokenResponse EBayTokenResponse::fromJson(const JsonNode& node) {
  return EBayTokenResponse{node.at(QStringLiteral("accessToken")).string(),
                           node.at(QStringLiteral("expiresIn")).integer(),
                           node.at(QStringLiteral("tokenType")).string()};
}

EBayPrice EBayPrice::fromJson(const JsonNode& node) {
  return EBayPrice{node.at(QStringLiteral("value")).string(), node.at(QStringLiteral("currency")).string()};
}

EBayShippingOption EBayShippingOption::fromJson(const JsonNode& node) {
  return EBayShippingOption{node.optional(QStringLiteral("shippingCost"), &EBayPrice::fromJson)};
}

EBayItemSummary EBayItemSummary::fromJson(const JsonNode& node) {
  return EBayItemSummary{
      node.optionalString(QStringLiteral("itemId")),
      node.optionalString(QStringLiteral("title")),
      node.optional(QStringLiteral("price"), &EBayPrice::fromJson),
      node.optionalString(QStringLiteral("condition")),
      node.optional(QStringLiteral("buyingOptions"), &JsonDecode<QList<QString>>::decode),
      node.optional(QStringLiteral("shippingOptions"), &JsonDecode<QList<EBayShippingOption>>::decode),
  };
}

EBaySearchResponse EBaySearchResponse::fromJson(const JsonNode& node) {
  return EBaySearchResponse{
      node.optionalInteger(QStringLiteral("total")),
      node.optional(QStringLiteral("itemSummaries"), &JsonDecode<QList<EBayItemSummary>>::decode),
  };
}

}  // namespace pellworth
