#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace pellworth {

// One choice of an enumerated field: the stored value and its localised label.
// Identity, equality and hashing use the value only.
class FilterPickerOption {
 public:
  // The label is the localised text of labelKey at the time the option is built.
  FilterPickerOption(const QString& value, const QString& labelKey);

  const QString& value() const { return value_; }
  const QString& label() const { return label_; }
  const QString& id() const { return value_; }

  bool operator==(const FilterPickerOption& other) const { return value_ == other.value_; }

  // Fixed lists, each built once per process on first use. Their values are the raw texts the
  // collection store keeps for the attribute, so an equals rule can match a stored copy.
  static const QList<FilterPickerOption>& acquisitionTypes();
  static const QList<FilterPickerOption>& conditions();
  static const QList<FilterPickerOption>& builtStatuses();
  static const QList<FilterPickerOption>& stickerStatuses();
  static const QList<FilterPickerOption>& completenessOptions();
  static const QList<FilterPickerOption>& sourceTypes();
  static const QList<FilterPickerOption>& yesNo();

 private:
  QString value_;
  QString label_;
};

inline size_t qHash(const FilterPickerOption& option, size_t seed = 0) noexcept { return qHash(option.value(), seed); }

}  // namespace pellworth
