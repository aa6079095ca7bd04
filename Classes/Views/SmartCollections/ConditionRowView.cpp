/*
 * Edits one filter condition through a row of widgets that is thrown away and built again whenever
 * its field or operator changes. The row works on its own copy, rule_: the pickers lead to
 * pickField() and pickOperator(), which let ConditionRowRules adjust the rule, emit changed() and
 * then call rebuild(). An edit of the value takes a shorter path, storing the value and emitting
 * changed() while the widgets stay. The picker and editor pointers hold just until the next
 * rebuild, so a caller should fetch them anew after a change.
 */
#include "Views/SmartCollections/ConditionRowView.h"

#include "AppSymbol.h"
#include "ColorGroup.h"
#include "ColorSwatch.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/SmartCollections/ConditionRowRules.h"
#include "Views/SmartCollections/RuleValueEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

// A fixed width keeps the operator pickers of several rows in line, however long the chosen
// field's name is.
constexpr int kFieldPickerWidth = 140;

// A boolean field gets no operator picker: its value control says all there is to choose.
bool isBoolean(const FilterField& field) { return field.valueType.kind == FilterValueType::Kind::boolean; }

}  // namespace

// The outer layout is made once and stays; rebuild() replaces the one widget inside it. The
// members must be set before that call, since it reads all four.
ConditionRowView::ConditionRowView(const FilterCondition& rule, const QList<FilterField>& fields,
                                   std::shared_ptr<RebrickableCatalog> catalog, bool removable, QWidget* parent)
    : QWidget(parent), rule_(rule), fields_(fields), catalog_(std::move(catalog)), removable_(removable) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void ConditionRowView::rebuild() {
  // The old content is hidden at once but deleted later, because rebuild() is reached from a
  // signal of a picker inside it. Deleting it here would destroy the sender while its signal is
  // still running.
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  // Cleared first, since not every form makes all three: a summary makes none, a boolean field no
  // operator picker. A pointer left standing would lead to a widget that waits for deletion.
  fieldPicker_ = nullptr;
  operatorPicker_ = nullptr;
  valueEditor_ = nullptr;
  content_ = new QWidget(this);
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  if (ConditionRowRules::showsSummary(rule_, fields_)) {
    // The dereference relies on showsSummary() being true only for a rule whose field is among
    // fields_.
    row->addWidget(inventorySummary(*ConditionRowRules::selectedField(rule_, fields_)), 1);
  } else {
    buildEditingForm(row);
  }
  if (removable_) {
    auto* remove = new QToolButton;
    remove->setAutoRaise(true);
    remove->setText(QStringLiteral("\u2212"));
    remove->setIcon(iconImage(QStringLiteral("minus.circle.fill")));
    remove->setToolTip(localized(QStringLiteral("smartCollection.editor.removeCondition")));
    remove->setAccessibleName(remove->toolTip());
    QPalette palette = remove->palette();
    palette.setColor(QPalette::ButtonText, QColor(Qt::red));
    remove->setPalette(palette);
    connect(remove, &QToolButton::clicked, this, &ConditionRowView::removeRequested);
    row->addWidget(remove);
  }
  layout()->addWidget(content_);
}

// Fills the row from left to right. The order matters beyond the looks: the operator is settled
// before the code decides whether a value control is needed.
void ConditionRowView::buildEditingForm(QHBoxLayout* row) {
  const QList<FilterField> choices = ConditionRowRules::pickerFields(rule_, fields_);
  fieldPicker_ = new QComboBox;
  fieldPicker_->setFixedWidth(kFieldPickerWidth);
  fieldPicker_->setAccessibleName(localized(QStringLiteral("smartCollection.picker.field")));
  for (const FilterField& field : choices) fieldPicker_->addItem(field.displayName, int(field.id));
  // A field that is not among the choices gives index -1, and the picker then shows no selection.
  fieldPicker_->setCurrentIndex(fieldPicker_->findData(int(rule_.fieldID)));
  // The activated signal comes from the user's choice, not from setCurrentIndex(), so filling a
  // picker does not change the rule.
  connect(fieldPicker_, &QComboBox::activated, this, &ConditionRowView::pickField);
  row->addWidget(fieldPicker_);

  const auto field = ConditionRowRules::selectedField(rule_, fields_);
  if (field && !isBoolean(*field)) {
    // This may replace rule_.op, so it comes before the picker looks the operator up and before
    // hidesValue reads it.
    ConditionRowRules::ensureValidOperator(rule_, *field);
    operatorPicker_ = new QComboBox;
    operatorPicker_->setAccessibleName(localized(QStringLiteral("smartCollection.picker.operator")));
    for (FilterOperator op : field->operators) operatorPicker_->addItem(FilterOperators::displayName(op), int(op));
    operatorPicker_->setCurrentIndex(operatorPicker_->findData(int(rule_.op)));
    connect(operatorPicker_, &QComboBox::activated, this, &ConditionRowView::pickOperator);
    row->addWidget(operatorPicker_);
  }
  // A test for a missing or present value has nothing to compare with, so valueEditor_ stays null.
  const bool hidesValue = rule_.op == FilterOperator::isNil || rule_.op == FilterOperator::isNotNil;
  if (field && !hidesValue && field->valueType.kind != FilterValueType::Kind::inventoryFilter) {
    valueEditor_ = new RuleValueEditor(rule_, *field, catalog_);
    // No rebuild here: it would replace the control the user is typing in and take the keyboard
    // from it.
    connect(valueEditor_, &RuleValueEditor::edited, this, [this](const FilterValue& value) {
      rule_.value = value;
      emit changed();
    });
    row->addWidget(valueEditor_);
  }
  // The stretch takes the spare width, so the controls stay at the left and the remove button
  // stands at the far end.
  row->addStretch(1);
}

// Tries the new field on a copy, so that a change refused by fieldChanged() leaves rule_ as it
// was. Picking the current field again returns early and keeps the operator and value.
void ConditionRowView::pickField(int index) {
  const auto id = FilterFieldID(fieldPicker_->itemData(index).toInt());
  if (id == rule_.fieldID) return;
  FilterCondition changedRule = rule_;
  changedRule.fieldID = id;
  if (!ConditionRowRules::fieldChanged(changedRule, fields_)) return;
  const FilterOperator before = rule_.op;
  const FilterField field = *ConditionRowRules::selectedField(changedRule, fields_);
  rule_ = changedRule;
  // An operator that the new field does not take is replaced, and operatorChanged() then runs just
  // as after a pick by the user. If the operator stayed, that step is skipped.
  if (!isBoolean(field)) {
    ConditionRowRules::ensureValidOperator(rule_, field);
    if (rule_.op != before) ConditionRowRules::operatorChanged(rule_, field);
  }
  // Sent while the old widgets still stand but with rule_ complete, so a listener that reads
  // condition() gets the new rule.
  emit changed();
  rebuild();
}

void ConditionRowView::pickOperator(int index) {
  const auto op = FilterOperator(operatorPicker_->itemData(index).toInt());
  const auto field = ConditionRowRules::selectedField(rule_, fields_);
  if (!field || op == rule_.op) return;
  rule_.op = op;
  ConditionRowRules::operatorChanged(rule_, *field);
  emit changed();
  rebuild();
}

// Requires that rule_.value holds an inventory filter, as it is dereferenced unchecked.
QWidget* ConditionRowView::inventorySummary(const FilterField& field) const {
  const FilterValue::InventoryFilter& filter = *rule_.value.asInventoryFilter();
  const bool isSearch = field.id == FilterFieldID::containsPartName || field.id == FilterFieldID::containsMinifigName;
  const QColor tint = isSearch ? accentColor() : secondaryForeground();
  const QString icon = isSearch                                     ? QStringLiteral("magnifyingglass")
                       : field.id == FilterFieldID::containsMinifig ? QStringLiteral("ic.minifig.fill")
                                                                    : QStringLiteral("ic.brick.fill");
  // Raw values that name no ColorGroup are left out. Sorting makes the swatches' order independent
  // of the order in the filter.
  QList<ColorGroup> groups;
  for (const QString& raw : filter.colorGroupRawValues)
    if (const auto group = fromRawValue<ColorGroup>(raw)) groups.append(*group);
  std::sort(groups.begin(), groups.end(), [](ColorGroup a, ColorGroup b) { return rawValue(a) < rawValue(b); });

  auto* summary = new QFrame;
  summary->setObjectName(QStringLiteral("inventorySummary"));
  QColor fill = tint;
  fill.setAlphaF(0.08);
  // The selector by object name keeps the background off the labels inside. HexArgb carries the
  // 0.08 opacity into the style sheet; the default name format would drop it and paint a solid
  // colour.
  summary->setStyleSheet(
      QStringLiteral("#inventorySummary { background: %1; border-radius: 6px; }").arg(fill.name(QColor::HexArgb)));
  auto* layout = new QHBoxLayout(summary);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(10);
  auto* image = new QLabel;
  image->setPixmap(iconImage(icon).pixmap(16, 16));
  layout->addWidget(image);

  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  auto* title = new QLabel(filter.displayName);
  title->setObjectName(QStringLiteral("summaryTitle"));
  lines->addWidget(title);
  auto* detail = new QHBoxLayout;
  detail->setSpacing(6);
  auto* fieldName = new QLabel(field.displayName);
  fieldName->setObjectName(QStringLiteral("summaryField"));
  QFont small = fieldName->font();
  small = scaledFont(small, 0.85);
  fieldName->setFont(small);
  setSecondaryForeground(fieldName);
  detail->addWidget(fieldName);
  // The dot separates the field name from the swatches, so it is left out when there are none.
  if (!groups.isEmpty()) {
    auto* dot = new QLabel(QStringLiteral("\u00b7"));
    setSecondaryForeground(dot);
    detail->addWidget(dot);
    for (ColorGroup group : groups) {
      auto* swatch = new ColorSwatch(swatchHex(group), 10, group == ColorGroup::transparent);
      const QString label = localized(QStringLiteral("identify.color.") + rawValue(group));
      swatch->setToolTip(label);
      swatch->setAccessibleName(label);
      detail->addWidget(swatch);
    }
  }
  detail->addStretch(1);
  lines->addLayout(detail);
  layout->addLayout(lines, 1);
  return summary;
}

}  // namespace pellworth
