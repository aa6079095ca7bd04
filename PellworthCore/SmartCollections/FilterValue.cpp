/*
 * Turns the operand of a rule into JSON and back. Writing puts down the kind's name under "type"
 * and then the keys of that kind; reading looks the name up first, since it decides which keys are
 * read and how. What is read goes through the same factories that other callers use, so a file
 * cannot bring in a number or date that they refuse. The kind is not stored apart: it comes from
 * which alternative the payload variant holds, which ties three orders together, those of the
 * enum, the variant and the name table.
 */
#include "SmartCollections/FilterValue.h"

#include "SmartCollections/JsonReading.h"

#include <QJsonArray>
#include <QTimeZone>

#include <array>
#include <cmath>

namespace pellworth {

namespace {
using VT = FilterValue::ValueType;
// Must list the kinds in ValueType's order, because typeName() uses the enum value as an index:
// daysAgo is 5 and its name is entry 5. The texts are part of the JSON form, so changing one makes
// values already written under it unreadable.
constexpr std::array<std::pair<VT, const char*>, 10> kTypeNames{{
    {VT::boolean, "bool"},
    {VT::string, "string"},
    {VT::date, "date"},
    {VT::number, "number"},
    {VT::integer, "integer"},
    {VT::daysAgo, "daysAgo"},
    {VT::integerRange, "integerRange"},
    {VT::numberRange, "numberRange"},
    {VT::inventoryFilter, "inventoryFilter"},
    {VT::none, "none"},
}};

// The match is exact, case included: "daysAgo" is found, "daysago" is not.
std::optional<VT> typeFromName(const QString& name) {
  for (const auto& [type, text] : kTypeNames) {
    if (name == QLatin1String(text)) return type;
  }
  return std::nullopt;
}

// Dates travel as seconds since 2001-01-01 00:00:00 UTC.
const qint64 kReferenceEpochMSecs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();

// Milliseconds survive as the fraction: 2001-01-01 00:00:01.500 UTC gives 1.5. Earlier dates give
// negative seconds.
double referenceSeconds(const QDateTime& date) {
  return static_cast<double>(date.toMSecsSinceEpoch() - kReferenceEpochMSecs) / 1000.0;
}

// Reverse of referenceSeconds(): 1.5 becomes 1500 ms past the reference date.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds) {
  // Rounding absorbs the small error of a decimal fraction held as a double; the cast below would
  // otherwise cut a result just under a whole millisecond down to the one before.
  const double msecs = std::round(seconds * 1000.0) + static_cast<double>(kReferenceEpochMSecs);
  // QDateTime keeps milliseconds in 64 bits; stay well inside that range.
  if (!std::isfinite(msecs) || std::fabs(msecs) > 9.0e18) return std::nullopt;
  // The cast is defined only because the range was checked first: converting a double that qint64
  // cannot hold is undefined behaviour.
  QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), QTimeZone::utc());
  if (!date.isValid()) return std::nullopt;
  return date;
}

QJsonObject typed(VT type) {
  QJsonObject object;
  object.insert(QStringLiteral("type"), FilterValue::typeName(type));
  return object;
}

// The identifier, display name and minimum quantity are required. The colour groups and the
// maximum may be missing or null, but one that is there with the wrong type fails the whole filter
// instead of being ignored.
std::optional<FilterValue::InventoryFilter> readInventoryFilter(const QJsonObject& object) {
  FilterValue::InventoryFilter filter;
  const QJsonValue colors = object.value(QStringLiteral("colorGroupRawValues"));
  // A missing or null list leaves the colour groups empty, the same result as reading an empty
  // array.
  if (!colors.isUndefined() && !colors.isNull()) {
    auto list = json::stringList(colors);
    if (!list) return std::nullopt;
    filter.colorGroupRawValues = *list;
  }
  auto identifier = json::string(object, QStringLiteral("identifier"));
  auto displayName = json::string(object, QStringLiteral("displayName"));
  auto minQuantity = json::integer(object, QStringLiteral("minQuantity"));
  if (!identifier || !displayName || !minQuantity) return std::nullopt;
  filter.identifier = *identifier;
  filter.displayName = *displayName;
  filter.minQuantity = *minQuantity;
  const QJsonValue max = object.value(QStringLiteral("maxQuantity"));
  // Without a maximum the optional stays unset, which is different from a maximum of 0. toJson()
  // leaves the key out in that case, so the value reads back equal.
  if (!max.isUndefined() && !max.isNull()) {
    auto value = json::integer(max);
    if (!value) return std::nullopt;
    filter.maxQuantity = *value;
  }
  return filter;
}
}  // namespace

FilterValue FilterValue::boolean(bool value) { return FilterValue(Payload(value)); }

FilterValue FilterValue::string(const QString& value) { return FilterValue(Payload(value)); }

std::optional<FilterValue> FilterValue::date(const QDateTime& value) {
  if (!value.isValid()) return std::nullopt;
  // The same instant is kept, only expressed in UTC.
  return FilterValue(Payload(value.toUTC()));
}

std::optional<FilterValue> FilterValue::number(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return FilterValue(Payload(value));
}

FilterValue FilterValue::integer(qint64 value) { return FilterValue(Payload(value)); }

// The day count is wrapped in its own struct so that the variant can tell it from a plain integer:
// both are a qint64 underneath.
FilterValue FilterValue::daysAgo(qint64 days) { return FilterValue(Payload(DaysAgo{days})); }

FilterValue FilterValue::integerRange(qint64 min, qint64 max) { return FilterValue(Payload(IntegerRange{min, max})); }

std::optional<FilterValue> FilterValue::numberRange(double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return std::nullopt;
  return FilterValue(Payload(NumberRange{min, max}));
}

FilterValue FilterValue::inventoryFilter(const InventoryFilter& filter) { return FilterValue(Payload(filter)); }

// Unwraps the struct, so callers see a plain qint64 as with asInteger(). The pointer leads into
// this value's payload and must not outlive it.
const qint64* FilterValue::asDaysAgo() const {
  const DaysAgo* payload = get<DaysAgo>();
  return payload ? &payload->days : nullptr;
}

// The limit itself is allowed: 1000 characters pass, 1001 do not. size() counts UTF-16 units, so a
// character outside the basic plane counts as two.
bool FilterValue::isTooLong() const {
  if (const QString* text = asString()) return text->size() > kMaxTextLength;
  if (const InventoryFilter* filter = asInventoryFilter())
    return filter->identifier.size() > kMaxTextLength || filter->displayName.size() > kMaxTextLength;
  return false;
}

FilterValue::ValueType FilterValue::type() const {
  // Payload alternatives after monostate follow ValueType's order.
  if (isNone()) return VT::none;
  // Index 0 is monostate, hence the shift by one: DaysAgo is alternative 6 and ValueType::daysAgo
  // is 5. A new kind must go into the same place in both lists.
  return static_cast<VT>(payload_.index() - 1);
}

QString FilterValue::typeName(ValueType type) {
  return QString::fromLatin1(kTypeNames[static_cast<size_t>(type)].second);
}

// A value holds one payload, so at most one of the branches below adds keys; a none value is
// written with its type alone.
QJsonObject FilterValue::toJson() const {
  QJsonObject object = typed(type());
  const QString value = QStringLiteral("value");
  // These conditions test the pointer, not what it points to, so false, 0 and an empty text are
  // written too.
  if (auto b = asBool()) object.insert(value, *b);
  if (auto s = asString()) object.insert(value, *s);
  if (auto d = asDate()) object.insert(value, referenceSeconds(*d));
  if (auto x = asNumber()) object.insert(value, *x);
  if (auto n = asInteger()) object.insert(value, *n);
  if (auto n = asDaysAgo()) object.insert(value, *n);
  if (auto r = asIntegerRange()) {
    object.insert(QStringLiteral("min"), r->min);
    object.insert(QStringLiteral("max"), r->max);
  }
  if (auto r = asNumberRange()) {
    object.insert(QStringLiteral("min"), r->min);
    object.insert(QStringLiteral("max"), r->max);
  }
  if (auto f = asInventoryFilter()) {
    object.insert(QStringLiteral("identifier"), f->identifier);
    object.insert(QStringLiteral("displayName"), f->displayName);
    object.insert(QStringLiteral("colorGroupRawValues"), QJsonArray::fromStringList(f->colorGroupRawValues));
    object.insert(QStringLiteral("minQuantity"), f->minQuantity);
    if (f->maxQuantity) object.insert(QStringLiteral("maxQuantity"), *f->maxQuantity);
  }
  return object;
}

// Keys that the kind does not use are ignored. The range and number checks are left to the
// factories, whose empty result is passed on as it is.
std::optional<FilterValue> FilterValue::fromJson(const QJsonObject& object) {
  auto typeText = json::string(object, QStringLiteral("type"));
  if (!typeText) return std::nullopt;
  auto type = typeFromName(*typeText);
  if (!type) return std::nullopt;
  const QString value = QStringLiteral("value");
  switch (*type) {
    case VT::boolean:
      if (auto b = json::boolean(object, value)) return boolean(*b);
      return std::nullopt;
    case VT::string:
      if (auto s = json::string(object, value)) return string(*s);
      return std::nullopt;
    case VT::date:
      if (auto seconds = json::number(object, value)) {
        // Can fail twice over: the seconds may lie outside what a date can hold, and date() checks
        // validity again.
        if (auto d = dateFromReferenceSeconds(*seconds)) return date(*d);
      }
      return std::nullopt;
    case VT::number:
      // A whole number such as 5 is accepted here and becomes 5.0; the "type" key, not the way the
      // number is written, separates this kind from integer.
      if (auto x = json::number(object, value)) return number(*x);
      return std::nullopt;
    case VT::integer:
      if (auto n = json::integer(object, value)) return integer(*n);
      return std::nullopt;
    case VT::daysAgo:
      if (auto n = json::integer(object, value)) return daysAgo(*n);
      return std::nullopt;
    case VT::integerRange: {
      auto min = json::integer(object, QStringLiteral("min"));
      auto max = json::integer(object, QStringLiteral("max"));
      if (min && max) return integerRange(*min, *max);
      return std::nullopt;
    }
    case VT::numberRange: {
      auto min = json::number(object, QStringLiteral("min"));
      auto max = json::number(object, QStringLiteral("max"));
      if (min && max) return numberRange(*min, *max);
      return std::nullopt;
    }
    case VT::inventoryFilter:
      if (auto filter = readInventoryFilter(object)) return inventoryFilter(*filter);
      return std::nullopt;
    // No payload key is needed. This is a value that was read successfully, unlike the nullopt of
    // the failures above.
    case VT::none: return none();
  }
  return std::nullopt;
}

}  // namespace pellworth
