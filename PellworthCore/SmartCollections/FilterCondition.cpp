/*
 * Builds filter conditions and carries them to and from JSON. The named factories go through
 * `make`, which pairs a field with an operator and a value; `fromJson` bypasses it to keep the
 * stored id. Lists are decoded as a whole or not at all, so one unreadable condition makes the
 * result empty of a value rather than a shorter list with another meaning.
 */
#include "SmartCollections/FilterCondition.h"

#include "SmartCollections/JsonReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace pellworth {

namespace {
// The form is checked first because `QUuid::fromString` also takes braces and answers malformed
// text with a null UUID instead of an error.
std::optional<QUuid> uuidFromText(const QString& text) {
  static const QRegularExpression form(
      QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
  if (!form.match(text).hasMatch()) return std::nullopt;
  return QUuid::fromString(text);
}
}  // namespace

// Each call draws a new id, so conditions with the same content remain distinct. Whether the
// operator suits the field is not checked here.
FilterCondition FilterCondition::make(FilterFieldID field, FilterOperator op, const FilterValue& value) {
  return {QUuid::createUuid(), field, op, value};
}

FilterCondition FilterCondition::year(FilterOperator op, qint64 year) {
  return make(FilterFieldID::year, op, FilterValue::integer(year));
}

FilterCondition FilterCondition::theme(FilterOperator op, const QString& themePath) {
  return make(FilterFieldID::theme, op, FilterValue::string(themePath));
}

FilterCondition FilterCondition::pieceCount(FilterOperator op, qint64 count) {
  return make(FilterFieldID::pieceCount, op, FilterValue::integer(count));
}

FilterCondition FilterCondition::setNumber(FilterOperator op, const QString& setNumber) {
  return make(FilterFieldID::setNumber, op, FilterValue::string(setNumber));
}

FilterCondition FilterCondition::name(FilterOperator op, const QString& name) {
  return make(FilterFieldID::name, op, FilterValue::string(name));
}

FilterCondition FilterCondition::isFavorite(bool value) {
  return make(FilterFieldID::isFavorite, FilterOperator::equals, FilterValue::boolean(value));
}

FilterCondition FilterCondition::isDisposed(bool value) {
  return make(FilterFieldID::isDisposed, FilterOperator::equals, FilterValue::boolean(value));
}

std::optional<FilterCondition> FilterCondition::dateAdded(FilterOperator op, const QDateTime& date) {
  auto value = FilterValue::date(date);
  // The value can be refused, and then no condition is made; `pricePaid` does the same.
  if (!value) return std::nullopt;
  return make(FilterFieldID::dateAdded, op, *value);
}

FilterCondition FilterCondition::dateAddedWithin(qint64 days) {
  return make(FilterFieldID::dateAdded, FilterOperator::withinLast, FilterValue::daysAgo(days));
}

FilterCondition FilterCondition::overallCondition(FilterOperator op, const QString& condition) {
  return make(FilterFieldID::overallCondition, op, FilterValue::string(condition));
}

std::optional<FilterCondition> FilterCondition::pricePaid(FilterOperator op, double price) {
  auto value = FilterValue::number(price);
  if (!value) return std::nullopt;
  return make(FilterFieldID::pricePaid, op, *value);
}

FilterCondition FilterCondition::retired(bool value) {
  return make(FilterFieldID::retired, FilterOperator::equals, FilterValue::boolean(value));
}

QJsonObject FilterCondition::toJson() const {
  QJsonObject object;
  // Ids are written in upper case without braces. `uuidFromText` reads either case but no braces,
  // so the two must stay in step.
  object.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
  object.insert(QStringLiteral("fieldID"), FilterFieldIDs::rawValue(fieldID));
  object.insert(QStringLiteral("op"), FilterOperators::rawValue(op));
  object.insert(QStringLiteral("value"), value.toJson());
  return object;
}

std::optional<FilterCondition> FilterCondition::fromJson(const QJsonObject& object) {
  auto idText = json::string(object, QStringLiteral("id"));
  auto fieldText = json::string(object, QStringLiteral("fieldID"));
  auto opText = json::string(object, QStringLiteral("op"));
  const QJsonValue valueJson = object.value(QStringLiteral("value"));
  // This test has to precede the conversions below, which dereference the texts.
  if (!idText || !fieldText || !opText || !valueJson.isObject()) return std::nullopt;
  auto uuid = uuidFromText(*idText);
  auto field = FilterFieldIDs::fromRawValue(*fieldText);
  auto op = FilterOperators::fromRawValue(*opText);
  auto value = FilterValue::fromJson(valueJson.toObject());
  // A field or operator name that is not recognised fails the condition just as a damaged id does.
  if (!uuid || !field || !op || !value) return std::nullopt;
  return FilterCondition{*uuid, *field, *op, *value};
}

// The order of the conditions is kept, and an empty list becomes "[]", which `decodeList` reads
// back as an empty list.
QByteArray FilterCondition::encodeList(const QList<FilterCondition>& conditions) {
  QJsonArray array;
  for (const FilterCondition& condition : conditions) array.append(condition.toJson());
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<FilterCondition>> FilterCondition::decodeList(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  // A valid document whose root is an object is refused too.
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  QList<FilterCondition> conditions;
  for (const QJsonValue& element : document.array()) {
    if (!element.isObject()) return std::nullopt;
    auto condition = fromJson(element.toObject());
    if (!condition) return std::nullopt;
    conditions.append(*condition);
  }
  return conditions;
}

// The result points into the caller's list: it holds only while that list lives unchanged, so do
// not pass a temporary. Null means that no value is too long.
const FilterCondition* FilterCondition::firstTooLong(const QList<FilterCondition>& conditions) {
  const auto found = std::find_if(conditions.begin(), conditions.end(),
                                  [](const FilterCondition& condition) { return condition.value.isTooLong(); });
  return found == conditions.end() ? nullptr : &*found;
}

std::optional<QList<FilterCondition>> FilterCondition::decodeStoredList(const std::optional<QString>& text) {
  // Absent or empty text means no conditions. It must be caught here, since empty text is not
  // valid JSON and `decodeList` would report it as a failure.
  if (!text || text->isEmpty()) return QList<FilterCondition>();
  return decodeList(text->toUtf8());
}

}  // namespace pellworth
