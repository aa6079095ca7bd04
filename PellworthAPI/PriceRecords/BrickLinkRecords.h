/*
 * Holds the decoded form of BrickLink's answers: a response wrapper pairs the service's own status
 * with a payload chosen by template parameter. The two are stored independently, so a success code
 * does not prove that a payload is present. Prices stay as text here and have to be parsed before
 * use in sums.
 */
#pragma once

#include "Json/JsonNode.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// The store API's answers, decoded with snake_case keys converted to camel case.

struct BrickLinkMeta {
  QString description;
  QString message;
  qint64 code = 0;

  // Both ends count: 200 and 299 succeed, 300 does not, and neither does the default code 0.
  bool isSuccess() const { return code >= 200 && code <= 299; }
  static BrickLinkMeta fromJson(const JsonNode& node);
};

struct BrickLinkItemInfo {
  QString no;
  QString type;
  static BrickLinkItemInfo fromJson(const JsonNode& node);
};

struct BrickLinkPriceDetailEntry {
  qint64 quantity = 0;
  QString unitPrice;
  std::optional<QString> sellerCountryCode;
  std::optional<QString> buyerCountryCode;
  std::optional<QString> dateOrdered;
  std::optional<bool> shippingAvailable;
  static BrickLinkPriceDetailEntry fromJson(const JsonNode& node);
};

struct BrickLinkPriceGuide {
  BrickLinkItemInfo item;
  QString newOrUsed;
  QString currencyCode;
  QString minPrice;
  QString maxPrice;
  QString avgPrice;
  QString qtyAvgPrice;
  qint64 unitQuantity = 0;
  qint64 totalQuantity = 0;
  std::optional<QList<BrickLinkPriceDetailEntry>> priceDetail;
  static BrickLinkPriceGuide fromJson(const JsonNode& node);
};

// The data of the verification answer: any JSON value, never read.
struct BrickLinkAnyData {
  // The node goes unread, so the payload's shape cannot make this step fail.
  static BrickLinkAnyData fromJson(const JsonNode&) { return {}; }
};

// Data has to offer a static fromJson taking a JsonNode, as its address is passed on to decode the
// payload.
template <typename Data>
struct BrickLinkResponse {
  BrickLinkMeta meta;
  std::optional<Data> data;

  static BrickLinkResponse fromJson(const JsonNode& node) {
    return BrickLinkResponse{BrickLinkMeta::fromJson(node.at(QStringLiteral("meta"))),
                             node.optional(QStringLiteral("data"), &Data::fromJson)};
  }
};

}  // namespace pellworth
