/*
 * Converts attribute values between their in-memory QVariant and the form kept in a SQLite column:
 * dates as milliseconds since the epoch, decimals and UUIDs as text, integers and booleans as
 * qint64. toStorage() and fromStorage() are the two directions and must change together, since one
 * reads what the other wrote. Constants go through constantToStorage(), which refuses a kind that
 * does not fit the attribute; constantToValue() builds on it to get the in-memory form.
 */
#include "ObjectStore/StorageValue.h"

#include "Decimal.h"
#include "ObjectStore/ObjectID.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace pellworth {

namespace {

// QMetaType::Int is not counted, so a constant for an integer or boolean attribute has to be a
// qint64, double, bool or Decimal.
bool isNumber(const QVariant& value) {
  const auto type = value.typeId();
  return type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Bool;
}

QString uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces); }

bool isDecimal(const QVariant& value) { return value.metaType() == QMetaType::fromType<Decimal>(); }

std::optional<Decimal> decimalOf(const QVariant& number) {
  if (isDecimal(number)) return number.value<Decimal>();
  if (number.typeId() == QMetaType::Double) return Decimal::fromDouble(number.toDouble());
  if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int) return Decimal(number.toLongLong());
  if (number.typeId() == QMetaType::QString) return Decimal::fromString(number.toString());
  return std::nullopt;
}

}  // namespace

QVariant toStorage(const QVariant& value, AttributeType type) {
  // A scalar attribute has no null: a missing value is written as 0, where other types give an
  // invalid QVariant.
  if (!value.isValid() || value.isNull()) return isScalar(type) ? QVariant::fromValue(qint64(0)) : QVariant();
  switch (type) {
    case AttributeType::String: return value.toString();
    case AttributeType::Date: return QVariant::fromValue(value.toDateTime().toMSecsSinceEpoch());
    case AttributeType::Decimal: {
      const auto decimal = decimalOf(value);
      return decimal ? QVariant(decimal->toString()) : QVariant();
    }
    case AttributeType::UUID: return uuidText(value.toUuid());
    case AttributeType::Binary: return value.toByteArray();
    case AttributeType::Int16:
    case AttributeType::Int32: return QVariant::fromValue(value.toLongLong());
    case AttributeType::Boolean: return QVariant::fromValue(qint64(value.toBool() ? 1 : 0));
  }
  return {};
}

QVariant fromStorage(const QVariant& stored, AttributeType type) {
  if (!stored.isValid() || stored.isNull()) {
    if (type == AttributeType::Boolean) return false;
    if (isScalar(type)) return 0;
    return {};
  }
  switch (type) {
    case AttributeType::String: return stored.toString();
    // The instant is kept but not the original time zone; a date comes back in UTC.
    case AttributeType::Date: return QDateTime::fromMSecsSinceEpoch(stored.toLongLong(), Qt::UTC);
    case AttributeType::Decimal: {
      const auto decimal = Decimal::fromString(stored.toString());
      return decimal ? QVariant::fromValue(*decimal) : QVariant();
    }
    case AttributeType::UUID: return QUuid(stored.toString());
    case AttributeType::Binary: return stored.toByteArray();
    case AttributeType::Int16:
    case AttributeType::Int32: return stored.toInt();
    case AttributeType::Boolean: return stored.toLongLong() != 0;
  }
  return {};
}

// There are two kinds of empty result: std::nullopt means the constant does not fit the
// attribute's type, while a contained invalid QVariant stands for a null constant, which fits
// every type.
std::optional<QVariant> constantToStorage(const QVariant& constant, AttributeType type) {
  if (!constant.isValid()) return QVariant();
  const auto kind = constant.typeId();
  switch (type) {
    case AttributeType::String:
      if (kind == QMetaType::QString) return constant;
      break;
    case AttributeType::Date:
      if (kind == QMetaType::QDateTime) return QVariant::fromValue(constant.toDateTime().toMSecsSinceEpoch());
      break;
    case AttributeType::Decimal:
      if (kind == QMetaType::LongLong || kind == QMetaType::Double || isDecimal(constant))
        return decimalOf(constant)->toString();
      break;
    case AttributeType::UUID:
      if (kind == QMetaType::QUuid) return uuidText(constant.toUuid());
      // Parsing and writing again gives one spelling, so upper case or braces in the constant
      // still match the stored text. Text that is no UUID is refused.
      if (kind == QMetaType::QString && !QUuid(constant.toString()).isNull())
        return uuidText(QUuid(constant.toString()));
      break;
    case AttributeType::Binary:
      if (kind == QMetaType::QByteArray) return constant;
      break;
    case AttributeType::Int16:
    case AttributeType::Int32:
    case AttributeType::Boolean:
      // Fractions are kept: with 2.5 rounded to 3, `x > 2.5` would miss a stored 3.
      if (kind == QMetaType::Double) return constant;
      if (isDecimal(constant)) return constant.value<Decimal>().toDouble();
      if (isNumber(constant)) return QVariant::fromValue(constant.toLongLong());
      break;
  }
  return std::nullopt;
}

std::optional<QVariant> constantToValue(const QVariant& constant, AttributeType type) {
  if (!constant.isValid()) return QVariant();
  const auto stored = constantToStorage(constant, type);
  if (!stored) return std::nullopt;
  // Going through fromStorage() would turn 2.5 into an int, or a 2 compared with a boolean into
  // true, and change the outcome of the comparison.
  if (isScalar(type)) return *stored;  // compared as numbers
  return fromStorage(*stored, type);
}

// Gives plain words instead of enumerator names, and a null QString when no case matches.
QString attributeTypeName(AttributeType type) {
  switch (type) {
    case AttributeType::String: return QStringLiteral("text");
    case AttributeType::Date: return QStringLiteral("date");
    case AttributeType::Decimal: return QStringLiteral("decimal");
    case AttributeType::UUID: return QStringLiteral("UUID");
    case AttributeType::Binary: return QStringLiteral("binary data");
    case AttributeType::Int16: return QStringLiteral("16-bit integer");
    case AttributeType::Int32: return QStringLiteral("32-bit integer");
    case AttributeType::Boolean: return QStringLiteral("boolean");
  }
  return {};
}

}  // namespace pellworth
