/*
 * Models eBay's token and item search answers as nested value types. Search results lead from the
 * response through its summaries to prices and shipping options, with optionals where the answer
 * may leave something out. Amounts stay text next to their currency and need parsing before
 * arithmetic.
 */
#pragma once

#include "Json/JsonNode.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// The identity service's client-credentials token.
struct EBayTokenResponse {
  QString accessToken;
  qint64 expiresIn = 0;  // seconds
  QString tokenType;
  static EBayTokenResponse fromJson(const JsonNode& node);
};

struct EBayPrice {
  QString value;  // a decimal number as text
  QString currency;
  static EBayPrice fromJson(const JsonNode& node);
};

struct EBayShippingOption {
  // Absent means no cost was stated, which is not the same as a cost of zero.
  std::optional<EBayPrice> shippingCost;
  static EBayShippingOption fromJson(const JsonNode& node);
};

struct EBayItemSummary {
  std::optional<QString> itemId;
  std::optional<QString> title;
  std::optional<EBayPrice> price;
  std::optional<QString> condition;
  std::optional<QList<QString>> buyingOptions;
  std::optional<QList<EBayShippingOption>> shippingOptions;
  static EBayItemSummary fromJson(const JsonNode& node);
};

struct EBaySearchResponse {
  std::optional<qint64> total;
  std::optional<QList<EBayItemSummary>> itemSummaries;
  static EBaySearchResponse fromJson(const JsonNode& node);
};

}  // namespace pellworth
