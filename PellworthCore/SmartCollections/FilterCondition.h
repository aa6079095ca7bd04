#pragma once

#include "SmartCollections/FilterFieldID.h"
#include "SmartCollections/FilterOperator.h"
#include "SmartCollections/FilterValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

namespace pellworth {

// One rule of a smart collection. Equality includes the identifier.
struct FilterCondition {
  QUuid id;
  FilterFieldID fieldID = FilterFieldID::year;
  FilterOperator op = FilterOperator::equals;
  FilterValue value;

  bool operator==(const FilterCondition&) const = default;

  // Convenience constructors; each gives the rule a new random identifier. Those taking a
  // double or a date give none for a non-finite number or an invalid date.
  static FilterCondition make(FilterFieldID field, FilterOperator op, const FilterValue& value);
  static FilterCondition year(FilterOperator op, qint64 year);
  static FilterCondition theme(FilterOperator op, const QString& themePath);
  static FilterCondition pieceCount(FilterOperator op, qint64 count);
  static FilterCondition setNumber(FilterOperator op, const QString& setNumber);
  static FilterCondition name(FilterOperator op, const QString& name);
  static FilterCondition isFavorite(bool value);
  static FilterCondition isDisposed(bool value);
  static std::optional<FilterCondition> dateAdded(FilterOperator op, const QDateTime& date);
  static FilterCondition dateAddedWithin(qint64 days);
  static FilterCondition overallCondition(FilterOperator op, const QString& condition);
  static std::optional<FilterCondition> pricePaid(FilterOperator op, double price);
  static FilterCondition retired(bool value);

  // The first rule whose value is too long (FilterValue::isTooLong); null when none is.
  static const FilterCondition* firstTooLong(const QList<FilterCondition>& conditions);

  // JSON object with "id", "fieldID", "op" and "value".
  QJsonObject toJson() const;
  static std::optional<FilterCondition> fromJson(const QJsonObject& object);

  // The stored rule-list text: a JSON array of condition objects, compact.
  static QByteArray encodeList(const QList<FilterCondition>& conditions);
  // None when the text is not such an array or any rule in it cannot be read: an unreadable
  // list is not an empty one.
  static std::optional<QList<FilterCondition>> decodeList(const QByteArray& json);
  // A smart collection's stored text: absent or empty text holds no rules; otherwise as
  // decodeList.
  static std::optional<QList<FilterCondition>> decodeStoredList(const std::optional<QString>& text);
};

}  // namespace pellworth
