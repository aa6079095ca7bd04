/*
 * Saves a sale as a JSON object and restores it, leaving absent optionals out on writing and
 * reading them back as absent. The date travels as a decimal count of seconds from a fixed UTC
 * instant, and the two conversion functions must stay each other's inverse for stored dates to
 * survive.
 */
#include "PriceRecords/PriceSale.h"

#include "Json/JsonNode.h"
#include "Json/JsonWriter.h"

#include <QTimeZone>

namespace pellworth {

namespace {
const QDateTime& referenceDate() {
  static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
  return reference;
}
}  // namespace

Decimal secondsSinceReferenceDate(const QDateTime& date) {
  // Counted in whole milliseconds and divided as decimals: 1500 ms after the reference gives 1.5,
  // and earlier dates give negative values.
  return Decimal(referenceDate().msecsTo(date)) / Decimal(1000);
}

QDateTime dateFromReferenceSeconds(const Decimal& seconds) {
  // Whole milliseconds are what a QDateTime holds; a value beyond its range is not a date.
  bool ok = false;
  // Scaling happens in Decimal before the conversion to an integer, so 1.5 becomes 1500 without
  // binary rounding; toLongLong clears ok when the number does not fit in 64 bits.
  const qint64 msecs = (seconds * Decimal(1000)).toFixed(0).toLongLong(&ok);
  if (!ok) throw JsonDecodingError(QStringLiteral("The data couldn't be read because a date is out of range."));
  return referenceDate().addMSecs(msecs);
}

void PriceSale::writeJson(JsonWriter& writer) const {
  writer.beginObject();
  if (date) writer.key(QStringLiteral("date")).decimal(secondsSinceReferenceDate(*date));
  writer.key(QStringLiteral("quantity")).integer(quantity);
  writer.key(QStringLiteral("unitPrice")).decimal(unitPrice);
  if (sellerCountryCode) writer.key(QStringLiteral("sellerCountryCode")).string(*sellerCountryCode);
  if (buyerCountryCode) writer.key(QStringLiteral("buyerCountryCode")).string(*buyerCountryCode);
  if (shippingAvailable) writer.key(QStringLiteral("shippingAvailable")).boolean(*shippingAvailable);
  writer.endObject();
}

PriceSale PriceSale::fromJson(const JsonNode& node) {
  return PriceSale{
      node.optional(QStringLiteral("date"),
                    [](const JsonNode& seconds) { return dateFromReferenceSeconds(seconds.decimal()); }),
      node.at(QStringLiteral("quantity")).integer(),
      node.at(QStringLiteral("unitPrice")).decimal(),
      node.optionalString(QStringLiteral("sellerCountryCode")),
      node.optionalString(QStringLiteral("buyerCountryCode")),
      node.optionalBoolean(QStringLiteral("shippingAvailable")),
  };
}

}  // namespace pellworth
