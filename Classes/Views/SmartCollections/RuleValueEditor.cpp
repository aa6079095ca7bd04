/*
 * Builds the one control that suits a rule's value type and operator, and turns what the user does
 * in it into a FilterValue. The constructor copies the rule's value into value_, buildControl()
 * picks the control and fills it from there, and the controls' handlers come back through write(),
 * which stores the value and emits edited(). The editor is built for one field and one operator,
 * and has no way to switch to another. Year and theme lists come from a small store shared by all
 * editors.
 */
#include "Views/SmartCollections/RuleValueEditor.h"

#include "DateField.h"
#include "FieldNote.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "TypedNumberSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace pellworth {

namespace {

constexpr int kFieldWidth = 100;
constexpr int kRangeWidth = 70;
constexpr int kDaysWidth = 60;
// The earliest year offered when there is no catalog or when it has no dated sets.
constexpr int kFirstCatalogYear = 1949;

QString key(const char* text) { return QString::fromLatin1(text); }

QLabel* dash() { return new QLabel(QStringLiteral("\u2013")); }

// The category's name serves both as the value stored in the rule and as the text shown.
QList<AutocompleteTextField::Suggestion> partCategorySuggestions(const RebrickableCatalog* catalog) {
  QList<AutocompleteTextField::Suggestion> suggestions;
  if (!catalog) return suggestions;
  for (const auto& category : catalog->partCategories()) suggestions.append({category.name, category.name});
  return suggestions;
}

QList<AutocompleteTextField::Suggestion> themeSuggestions(const RebrickableCatalog* catalog) {
  QList<AutocompleteTextField::Suggestion> suggestions;
  if (!catalog) return suggestions;
  for (const auto& [name, path] : catalog->themePathsWithSets()) {
    // The rule stores the full path, while the list shows the name. The path is added as a third
    // part only where it differs from the name, so a theme whose path is just its name does not
    // show it twice.
    suggestions.append({path, name, path == name ? std::nullopt : std::optional<QString>(path)});
  }
  return suggestions;
}

QList<AutocompleteTextField::Suggestion> colorSuggestions(const RebrickableCatalog* catalog) {
  QList<AutocompleteTextField::Suggestion> suggestions;
  if (!catalog) return suggestions;
  for (const auto& color : catalog->allColors())
    suggestions.append({color.name, color.name, std::nullopt, color.rgb, color.isTransparent});
  return suggestions;
}

// What the row editors read from one catalog, kept while it is the catalog they are given: every
// sheet that opens makes an editor per rule, and both reads scan the catalog's sets. A replaced
// catalog is another instance and is read afresh. Main thread only.
struct CatalogChoices {
  // Held weakly, so that these lists do not keep a replaced catalog alive.
  std::weak_ptr<RebrickableCatalog> catalog;
  std::optional<QList<int>> years;
  std::optional<QList<AutocompleteTextField::Suggestion>> themes;
};

// Starts over with empty lists when another catalog is given. Comparing through the weak pointer
// also covers a catalog that is gone: lock() then gives null, so a new one at the same address is
// not taken for it. The catalog must not be null, as null would match an expired one and bring
// back its lists; both callers check first.
CatalogChoices& choicesFor(const std::shared_ptr<RebrickableCatalog>& catalog) {
  static CatalogChoices choices;
  if (choices.catalog.lock() != catalog) choices = {catalog, std::nullopt, std::nullopt};
  return choices;
}

// Without a catalog the years are worked out on each call and not stored.
QList<int> catalogYears(const std::shared_ptr<RebrickableCatalog>& catalog) {
  if (!catalog) return RuleValueEditor::yearChoices(nullptr);
  CatalogChoices& choices = choicesFor(catalog);
  if (!choices.years) choices.years = RuleValueEditor::yearChoices(catalog.get());
  return *choices.years;
}

QList<AutocompleteTextField::Suggestion> catalogThemes(const std::shared_ptr<RebrickableCatalog>& catalog) {
  if (!catalog) return {};
  CatalogChoices& choices = choicesFor(catalog);
  if (!choices.themes) choices.themes = themeSuggestions(catalog.get());
  return *choices.themes;
}

}  // namespace

// The value and the catalog have to be in place before buildControl(), which reads value_ rather
// than the rule's own value.
RuleValueEditor::RuleValueEditor(const FilterCondition& rule, const FilterField& field,
                                 std::shared_ptr<RebrickableCatalog> catalog, QWidget* parent)
    : QWidget(parent), value_(rule.value), catalog_(std::move(catalog)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  buildControl(rule, field);
}

// Lists the years newest first, both ends included: a range of 1999 to 2001 gives 2001, 2000,
// 1999. Without a usable range it runs from kFirstCatalogYear to the current year.
QList<int> RuleValueEditor::yearChoices(const RebrickableCatalog* catalog) {
  int first = kFirstCatalogYear;
  int last = QDate::currentDate().year();
  if (catalog) {
    // A catalog without dated sets answers 0 to 0.
    const auto range = catalog->yearRange();
    if (range.first > 0) {
      first = range.first;
      last = range.last;
    }
  }
  QList<int> years;
  for (int year = last; year >= first; --year) years.append(year);
  return years;
}

// Returns true when there is nothing to settle: the control has no name field, or the typed text
// was taken. Otherwise the keyboard goes back to the field, a note tells the user to pick a name,
// and false tells the caller that the text is still open.
bool RuleValueEditor::takeTypedText() {
  if (!names_ || names_->takeTypedText()) return true;
  names_->setFocus(Qt::OtherFocusReason);
  FieldNote::show(names_, localized(pickKey_));
  return false;
}

// The value is stored before the signal goes out, because the range controls read their other
// bound from value_ at the next edit.
void RuleValueEditor::write(const FilterValue& value) {
  value_ = value;
  emit edited(value_);
}

// Adds the control for the field's kind. Each accessor of value_ yields nothing when the value is
// of another kind, and the control then starts from a default such as 0, today or an empty text.
// Starting values are set before the signals are connected, so building a control emits nothing,
// and a default on display is not in the rule until the user edits it.
void RuleValueEditor::buildControl(const FilterCondition& rule, const FilterField& field) {
  QLayout* row = layout();
  const FilterOperator op = rule.op;
  const bool isYear = field.id == FilterFieldID::year;
  switch (field.valueType.kind) {
    case FilterValueType::Kind::boolean: {
      auto* toggle = new QCheckBox;
      toggle->setAccessibleName(localized(key("smartCollection.picker.value")));
      // A value that is not a boolean shows as unchecked.
      toggle->setChecked(value_.asBool() && *value_.asBool());
      connect(toggle, &QCheckBox::toggled, this, [this](bool on) { write(FilterValue::boolean(on)); });
      row->addWidget(toggle);
      return;
    }
    case FilterValueType::Kind::string:
      if (field.id == FilterFieldID::category || field.id == FilterFieldID::categoryName) {
        row->addWidget(autocomplete(partCategorySuggestions(catalog_.get()), "smartCollection.picker.pickCategory"));
      } else {
        row->addWidget(textField(key("smartCollection.picker.value"), 0));
      }
      return;
    case FilterValueType::Kind::theme:
      row->addWidget(autocomplete(catalogThemes(catalog_), "smartCollection.picker.pickTheme"));
      return;
    case FilterValueType::Kind::color:
      row->addWidget(autocomplete(colorSuggestions(catalog_.get()), "smartCollection.picker.pickColor"));
      return;
    case FilterValueType::Kind::date:
      // These two operators count back from now, so they take a number of days, starting at 30 if
      // the value holds none. The other date operators take a calendar day.
      if (op == FilterOperator::withinLast || op == FilterOperator::beforeLast) {
        row->addWidget(integerField(key("smartCollection.picker.days"), value_.asDaysAgo() ? *value_.asDaysAgo() : 30,
                                    kDaysWidth, true, [this](qint64 days) { write(FilterValue::daysAgo(days)); }));
        auto* unit = new QLabel(localized(key("smartCollection.value.days")));
        setSecondaryForeground(unit);
        row->addWidget(unit);
      } else {
        auto* picker = new DateField(value_.asDate() ? value_.asDate()->date() : QDate::currentDate());
        picker->setAccessibleName(localized(key("smartCollection.picker.date")));
        connect(picker, &QDateEdit::dateChanged, this, [this](QDate date) {
          // The day is stored as its midnight in local time. If FilterValue::date() gives no
          // value, the rule keeps the one it had.
          if (const auto value = FilterValue::date(QDateTime(date, QTime(0, 0)))) write(*value);
        });
        row->addWidget(picker);
      }
      return;
    case FilterValueType::Kind::number:
      if (op == FilterOperator::inRange) {
        // This pointer serves only to fill the fields. The handlers ask value_ again, since an
        // earlier edit may have replaced the range it points into.
        const auto* range = value_.asNumberRange();
        row->addWidget(numberField(key("smartCollection.picker.rangeMin"), range ? range->min : 0, kRangeWidth,
                                   [this](double min) {
                                     if (const auto* now = value_.asNumberRange())
                                       write(*FilterValue::numberRange(min, now->max));
                                   }));
        row->addWidget(dash());
        row->addWidget(numberField(key("smartCollection.picker.rangeMax"), range ? range->max : 0, kRangeWidth,
                                   [this](double max) {
                                     if (const auto* now = value_.asNumberRange())
                                       write(*FilterValue::numberRange(now->min, max));
                                   }));
      } else {
        row->addWidget(numberField(key("smartCollection.picker.value"), value_.asNumber() ? *value_.asNumber() : 0,
                                   kFieldWidth, [this](double number) { write(*FilterValue::number(number)); }));
      }
      return;
    case FilterValueType::Kind::integer:
      if (op == FilterOperator::inRange) {
        const auto* range = value_.asIntegerRange();
        // Each bound reads the other from value_ when it is edited. From 2 to 9, setting the
        // minimum to 5 writes 5 to 9; setting the maximum to 7 then finds 5 and writes 5 to 7. A
        // bound remembered from building would bring back the 2.
        const auto writeMin = [this](qint64 min) {
          if (const auto* now = value_.asIntegerRange()) write(FilterValue::integerRange(min, now->max));
        };
        const auto writeMax = [this](qint64 max) {
          if (const auto* now = value_.asIntegerRange()) write(FilterValue::integerRange(now->min, max));
        };
        const qint64 min = range ? range->min : 0;
        const qint64 max = range ? range->max : 0;
        // A year is picked from the catalog's years, while any other integer is typed.
        row->addWidget(isYear
                           ? yearPicker(key("smartCollection.picker.rangeMin"), min, writeMin)
                           : integerField(key("smartCollection.picker.rangeMin"), min, kRangeWidth, false, writeMin));
        row->addWidget(dash());
        row->addWidget(isYear
                           ? yearPicker(key("smartCollection.picker.rangeMax"), max, writeMax)
                           : integerField(key("smartCollection.picker.rangeMax"), max, kRangeWidth, false, writeMax));
      } else {
        const qint64 value = value_.asInteger() ? *value_.asInteger() : 0;
        const auto writeValue = [this](qint64 number) { write(FilterValue::integer(number)); };
        row->addWidget(isYear
                           ? yearPicker(key("smartCollection.picker.value"), value, writeValue)
                           : integerField(key("smartCollection.picker.value"), value, kFieldWidth, false, writeValue));
      }
      return;
    case FilterValueType::Kind::enumPicker: row->addWidget(optionsPicker(field.valueType.options)); return;
    // An inventory filter has no control here, and the layout stays empty.
    case FilterValueType::Kind::inventoryFilter: return;
  }
}

// A width of 0 leaves the field free to grow with the row.
QWidget* RuleValueEditor::textField(const QString& titleKey, int width) {
  auto* edit = new QLineEdit(value_.asString() ? *value_.asString() : QString());
  edit->setPlaceholderText(localized(titleKey));
  edit->setAccessibleName(localized(titleKey));
  if (width > 0) edit->setFixedWidth(width);
  // A text longer than a rule can look for is refused whole, before any count runs on it: the
  // catalog's LIKE refuses such a pattern.
  connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
    // On refusal the field goes back to the text the rule still holds, and edited() is not
    // emitted. Calling setText() does not raise textEdited, so this handler does not run again for
    // the restored text.
    if (text.size() > FilterValue::kMaxTextLength) {
      const QString* held = value_.asString();
      edit->setText(held ? *held : QString());
      FieldNote::show(edit, localizedFormat(key("smartCollection.picker.valueTooLong %lld"),
                                            {qint64(FilterValue::kMaxTextLength)}));
      return;
    }
    FieldNote::clear(edit);
    write(FilterValue::string(text));
  });
  return edit;
}

// The range is set before the value, because a spin box starts with 0 to 99 and would hold 250 at
// 99. The value is 64 bits wide and the spin box's is an int, so it is clamped before the cast:
// 3000000000 shows as 2147483647. The rule keeps the larger number until the user edits the field.
QWidget* RuleValueEditor::integerField(const QString& titleKey, qint64 value, int width, bool grouped,
                                       std::function<void(qint64)> writeValue) {
  auto* spin = new TypedIntegerSpinBox;
  spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  spin->setGroupSeparatorShown(grouped);
  spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
  spin->setValue(int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
  spin->setFixedWidth(width);
  spin->setAccessibleName(localized(titleKey));
  spin->setToolTip(localized(titleKey));
  connect(spin, &QSpinBox::valueChanged, this,
          [writeValue = std::move(writeValue)](int number) { writeValue(number); });
  return spin;
}

QWidget* RuleValueEditor::numberField(const QString& titleKey, double value, int width,
                                      std::function<void(double)> writeValue) {
  auto* spin = new TypedDecimalSpinBox;
  spin->setRange(-1e12, 1e12);
  spin->setDecimals(2);
  spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
  spin->setValue(value);
  spin->setFixedWidth(width);
  spin->setAccessibleName(localized(titleKey));
  spin->setToolTip(localized(titleKey));
  connect(spin, &QDoubleSpinBox::valueChanged, this,
          [writeValue = std::move(writeValue)](double number) { writeValue(number); });
  return spin;
}

// A year that is not in the list selects nothing. That includes the 0 a rule without a year starts
// from, as the list holds only years above 0; the picker stays blank until the user chooses.
QWidget* RuleValueEditor::yearPicker(const QString& titleKey, qint64 value, std::function<void(qint64)> writeValue) {
  auto* picker = new QComboBox;
  picker->setAccessibleName(localized(titleKey));
  for (int year : catalogYears(catalog_)) picker->addItem(QString::number(year), year);
  picker->setCurrentIndex(picker->findData(int(value)));
  connect(picker, &QComboBox::activated, this,
          [picker, writeValue = std::move(writeValue)](int index) { writeValue(picker->itemData(index).toInt()); });
  return picker;
}

QWidget* RuleValueEditor::optionsPicker(const QList<FilterPickerOption>& options) {
  auto* picker = new QComboBox;
  picker->setAccessibleName(localized(key("smartCollection.picker.value")));
  for (const FilterPickerOption& option : options) picker->addItem(option.label(), option.value());
  // Without a text value, or with one that matches no option, the index is -1 and the picker shows
  // no choice.
  picker->setCurrentIndex(value_.asString() ? picker->findData(*value_.asString()) : -1);
  connect(picker, &QComboBox::activated, this,
          [this, picker](int index) { write(FilterValue::string(picker->itemData(index).toString())); });
  return picker;
}

// Used for categories, themes and colours. It is the one place that sets names_ and pickKey_, so
// takeTypedText() has text to settle for these controls alone; pickKey is the message it shows
// when the typed name cannot be taken.
QWidget* RuleValueEditor::autocomplete(const QList<AutocompleteTextField::Suggestion>& suggestions,
                                       const char* pickKey) {
  auto* field = new AutocompleteTextField;
  names_ = field;
  pickKey_ = key(pickKey);
  field->setSuggestions(suggestions);
  field->setSelection(value_.asString() ? *value_.asString() : QString());
  connect(field, &AutocompleteTextField::selectionChanged, this,
          [this](const QString& selection) { write(FilterValue::string(selection)); });
  // A name typed whole is the rule's as soon as the user leaves the field, so the count beside it
  // counts it; one that names none or several waits for OK, which says so.
  connect(field->lineEdit(), &QLineEdit::editingFinished, field, [field] { field->takeTypedText(); });
  return field;
}

}  // namespace pellworth
