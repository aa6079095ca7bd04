#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace pellworth {

// The operand of a rule. Doubles are always finite and dates always valid: the factories that
// take them refuse anything else, so every value can be written as JSON.
class FilterValue {
 public:
  // The kind names, as written in the JSON "type" key.
  enum class ValueType {
    boolean,
    string,
    date,
    number,
    integer,
    daysAgo,
    integerRange,
    numberRange,
    inventoryFilter,
    none,
  };

  struct IntegerRange {
    qint64 min = 0;
    qint64 max = 0;
    bool operator==(const IntegerRange&) const = default;
  };
  struct NumberRange {
    double min = 0;
    double max = 0;
    bool operator==(const NumberRange&) const = default;
  };
  // A part or minifigure pick: part number, part-name search, figure number or figure-name search.
  struct InventoryFilter {
    QString identifier;
    QString displayName;
    QStringList colorGroupRawValues;
    qint64 minQuantity = 0;
    std::optional<qint64> maxQuantity;
    bool operator==(const InventoryFilter&) const = default;
  };

  // The most characters a text of a value holds (a typed text, a part or minifigure search): far
  // past any catalog name, and well inside the 50,000 bytes SQLite takes as one LIKE pattern.
  static constexpr qsizetype kMaxTextLength = 1000;

  FilterValue() = default;  // none

  static FilterValue boolean(bool value);
  static FilterValue string(const QString& value);
  static std::optional<FilterValue> date(const QDateTime& value);  // none when invalid
  static std::optional<FilterValue> number(double value);          // none when not finite
  static FilterValue integer(qint64 value);
  static FilterValue daysAgo(qint64 days);
  static FilterValue integerRange(qint64 min, qint64 max);
  static std::optional<FilterValue> numberRange(double min, double max);  // none when not finite
  static FilterValue inventoryFilter(const InventoryFilter& filter);
  static FilterValue none() { return {}; }

  ValueType type() const;

  // Each gives the payload when the value is of that kind, else null.
  const bool* asBool() const { return get<bool>(); }
  const QString* asString() const { return get<QString>(); }
  const QDateTime* asDate() const { return get<QDateTime>(); }
  const double* asNumber() const { return get<double>(); }
  const qint64* asInteger() const { return get<qint64>(); }
  const qint64* asDaysAgo() const;
  const IntegerRange* asIntegerRange() const { return get<IntegerRange>(); }
  const NumberRange* asNumberRange() const { return get<NumberRange>(); }
  const InventoryFilter* asInventoryFilter() const { return get<InventoryFilter>(); }
  bool isNone() const { return std::holds_alternative<std::monostate>(payload_); }
  // A number, an integer or a range of either.
  bool isNumeric() const { return asNumber() || asInteger() || asIntegerRange() || asNumberRange(); }
  // Whether a text of the value is longer than kMaxTextLength.
  bool isTooLong() const;

  bool operator==(const FilterValue& other) const { return payload_ == other.payload_; }

  // JSON object form: "type" plus the payload keys of the kind.
  QJsonObject toJson() const;
  // None when "type" is unknown, a required key is missing or of the wrong JSON type, or a
  // number is out of range for its payload.
  static std::optional<FilterValue> fromJson(const QJsonObject& object);

  static QString typeName(ValueType type);

 private:
  struct DaysAgo {
    qint64 days = 0;
    bool operator==(const DaysAgo&) const = default;
  };
  using Payload = std::variant<std::monostate, bool, QString, QDateTime, double, qint64, DaysAgo, IntegerRange,
                               NumberRange, InventoryFilter>;

  explicit FilterValue(Payload payload) : payload_(std::move(payload)) {}

  template <typename T>
  const T* get() const {
    return std::get_if<T>(&payload_);
  }

  Payload payload_;
};

}  // namespace pellworth
