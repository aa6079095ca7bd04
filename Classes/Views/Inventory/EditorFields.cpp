#include "Views/Inventory/EditorFields.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "Views/Inventory/CapsuleLabel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QValidator>

namespace pellworth::EditorFields {

namespace {

// Refuses every keystroke that would not leave a price (digits, one separator).
class PriceValidator : public QValidator {
 public:
  PriceValidator(QLocale locale, QObject* parent) : QValidator(parent), locale_(std::move(locale)) {}
  State validate(QString& input, int&) const override {
    switch (PriceText::validate(input, locale_)) {
      case PriceText::State::invalid: return Invalid;
      case PriceText::State::intermediate: return Intermediate;
      case PriceText::State::acceptable: return Acceptable;
    }
    return Invalid;
  }

 private:
  QLocale locale_;
};

QComboBox* currencyPicker() {
  auto* picker = new QComboBox;
  picker->setAccessibleName(text("detail.inventory.currency"));
  picker->addItems(priceCurrencyCodes());
  picker->setFixedWidth(80);
  return picker;
}

}  // namespace

QString text(const char* key) { return localized(QLatin1String(key)); }

void showCurrency(QComboBox* picker, const QString& code) {
  const QStringList offered = priceCurrencyCodes();
  while (picker->count() > offered.size()) picker->removeItem(picker->count() - 1);
  if (!offered.contains(code)) picker->addItem(code);
  picker->setCurrentText(code);
}

QWidget* priceRow(QLineEdit*& field, QComboBox*& currency, const QString& title, const QLocale& locale,
                  QObject* owner) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  field = new QLineEdit;
  field->setAccessibleName(title);
  field->setMaxLength(20);
  field->setValidator(new PriceValidator(locale, owner));
  currency = currencyPicker();
  layout->addWidget(field, 1);
  layout->addWidget(currency);
  return row;
}

QDateEdit* datePicker(const QString& title) {
  auto* picker = new QDateEdit;
  picker->setCalendarPopup(true);
  picker->setAccessibleName(title);
  return picker;
}

QFormLayout* section(QVBoxLayout* column, const char* key) {
  auto* box = new QGroupBox(key ? text(key) : QString());
  auto* form = new QFormLayout(box);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // In a narrow column a field goes under its label instead of past the edge.
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  column->addWidget(box);
  return form;
}

QPushButton* trashButton(QFormLayout* actions) {
  auto* trash = new QPushButton(text("detail.inventory.moveToTrash"));
  QPalette palette = trash->palette();
  palette.setColor(QPalette::ButtonText, destructiveRed());
  trash->setPalette(palette);
  actions->addRow(trash);
  return trash;
}

bool isFormRowShown(std::initializer_list<QFormLayout*> forms, QWidget* field) {
  for (QFormLayout* form : forms) {
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(field, &row, &role);
    if (row < 0 && field->parentWidget()) form->getWidgetPosition(field->parentWidget(), &row, &role);
    if (row >= 0) return form->isRowVisible(row);
  }
  return true;
}

QWidget* loadingPane() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* progress = new QProgressBar;
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumWidth(120);
  layout->addStretch(1);
  layout->addWidget(progress, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return page;
}

QWidget* selectCopyPane(const QString& iconName, const QString& textKey) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addStretch(1);
  auto* icon = new QLabel;
  if (const QIcon symbol = iconImage(iconName); !symbol.isNull()) icon->setPixmap(symbol.pixmap(40, 40));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  auto* label = new QLabel(localized(textKey));
  label->setFont(textStyleFont(TextStyle::body, true));
  label->setAlignment(Qt::AlignCenter);
  setSecondaryForeground(label);
  layout->addWidget(label);
  layout->addStretch(1);
  return page;
}

QDateTime withDate(const QDateTime& original, QDate date) {
  QDateTime changed = original.toLocalTime();
  changed.setDate(date);
  return changed.toUTC();
}

}  // namespace pellworth::EditorFields
