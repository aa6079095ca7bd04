/*
 * Reads JSON members without converting between types: each function checks the type first,
 * because Qt's toString(), toBool() and the like return a default on a mismatch, which would look
 * like real data. A missing key gives an undefined value, which fails the same checks.
 */
#include "SmartCollections/JsonReading.h"

#include <QCborValue>
#include <QJsonArray>

namespace pellworth::json {

std::optional<QString> string(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<bool> boolean(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

std::optional<double> number(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

// 5 is read, while 1.5 and 9223372036854775808, one past the largest qint64, give none instead of
// a rounded result.
std::optional<qint64> integer(const QJsonValue& value) {
  // The JSON reader keeps integral numbers that fit 64 bits as integers, anything else as double.
  if (!value.isDouble() || !QCborValue::fromJsonValue(value).isInteger()) return std::nullopt;
  return value.toInteger();
}

std::optional<qint64> integer(const QJsonObject& object, const QString& key) { return integer(object.value(key)); }

// One element that is not a string fails the whole list. An empty array gives an empty list, not
// none.
std::optional<QStringList> stringList(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  QStringList list;
  for (const QJsonValue& element : value.toArray()) {
    if (!element.isString()) return std::nullopt;
    list.append(element.toString());
  }
  return list;
}

}  // namespace pellworth::json
