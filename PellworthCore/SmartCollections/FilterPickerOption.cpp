/*
 * Builds the fixed choice lists offered by enumerated filter fields. One helper takes literal raw
 * values and derives each label key from them, the other walks a stored enumeration and takes both
 * texts from its own functions. The accessors keep their list in a function-local static, so
 * labels are localised on the first call and later calls return the same list with the same
 * labels.
 */
#include "SmartCollections/FilterPickerOption.h"

#include "CollectionEnums.h"
#include "Localization.h"

#include <initializer_list>

namespace pellworth {

namespace {
// The raw value doubles as the last part of the label key: "set" is labelled by
// "smartCollection.enumValue.set". Changing a literal therefore changes both what a rule compares
// with and which localised text is looked up.
QList<FilterPickerOption> makeOptions(std::initializer_list<const char*> values) {
  QList<FilterPickerOption> options;
  for (const char* value : values) {
    const QString text = QString::fromLatin1(value);
    options.append(FilterPickerOption(text, QStringLiteral("smartCollection.enumValue.") + text));
  }
  return options;
}
// Options over a stored enumeration: its raw values, labelled with its display names.
template <DisplayedEnum E>
QList<FilterPickerOption> storedValueOptions() {
  QList<FilterPickerOption> options;
  for (E value : allCases<E>()) options.append(FilterPickerOption(rawValue(value), displayNameKey(value)));
  return options;
}
}  // namespace

FilterPickerOption::FilterPickerOption(const QString& value, const QString& labelKey)
    : value_(value), label_(localized(labelKey)) {}

const QList<FilterPickerOption>& FilterPickerOption::acquisitionTypes() {
  // Every value the copy editors store, so a rule can find each.
  static const auto options = storedValueOptions<AcquisitionType>();
  return options;
}

const QList<FilterPickerOption>& FilterPickerOption::conditions() {
  static const auto options = storedValueOptions<OverallCondition>();
  return options;
}

const QList<FilterPickerOption>& FilterPickerOption::builtStatuses() {
  static const auto options = storedValueOptions<BuiltStatus>();
  return options;
}

const QList<FilterPickerOption>& FilterPickerOption::stickerStatuses() {
  static const auto options = storedValueOptions<StickerStatus>();
  return options;
}

const QList<FilterPickerOption>& FilterPickerOption::completenessOptions() {
  static const auto options = makeOptions({"complete", "incomplete", "unknown"});
  return options;
}

const QList<FilterPickerOption>& FilterPickerOption::sourceTypes() {
  static const auto options = makeOptions({"set", "external"});
  return options;
}

const QList<FilterPickerOption>& FilterPickerOption::yesNo() {
  static const auto options = makeOptions({"yes", "no"});
  return options;
}

}  // namespace pellworth
