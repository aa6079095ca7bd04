#include "Views/Minifigs/MinifigInstanceEditor.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "Views/Inventory/Capsules.h"
#include "Views/Inventory/EditorFields.h"
#include "Views/Shell/ShellAlerts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace pellworth {

using namespace EditorFields;

namespace {

QGroupBox* boxOf(QFormLayout* form) { return qobject_cast<QGroupBox*>(form->parentWidget()); }

QLabel* secondaryLabel(const QString& value, TextStyle style = TextStyle::body) {
  auto* label = new QLabel(value);
  label->setTextFormat(Qt::PlainText);
  label->setFont(textStyleFont(style));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  label->setPalette(palette);
  return label;
}

// The orange warning that a copy from a set left the collection with its set.
QWidget* makeDisposedWithSetRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel;
  const int side = QFontMetrics(textStyleFont(TextStyle::caption)).height();
  if (const QIcon symbol = iconImage(QStringLiteral("exclamationmark.triangle.fill")); !symbol.isNull())
    icon->setPixmap(symbol.pixmap(side, side));
  QPalette palette = icon->palette();
  palette.setColor(QPalette::WindowText, systemOrange());
  icon->setPalette(palette);
  layout->addWidget(icon);
  layout->addWidget(secondaryLabel(text("minifig.editor.disposedWithSet"), TextStyle::caption), 1);
  return row;
}

}  // namespace

MinifigInstanceEditor::MinifigInstanceEditor(ManagedObjectContext& context, UserDefaults& defaults, QWidget* parent,
                                             const QLocale& locale)
    : QScrollArea(parent), model_(new MinifigInstanceEditorViewModel(context, defaults, this, locale)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  build();
  connectEdits();
  connect(model_, &MinifigInstanceEditorViewModel::loaded, this, &MinifigInstanceEditor::fill);
  connect(model_, &MinifigInstanceEditorViewModel::saveFailed, this, [this](const QString& message) {
    showInformation(window(), text("minifig.editor.saveFailed.title"), message);
  });
  fill();
}

MinifigInstanceEditor::~MinifigInstanceEditor() {
  model_->flush();
  disconnect(model_, nullptr, this, nullptr);
}

void MinifigInstanceEditor::build() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  const QLocale& locale = model_->locale();

  sourceForm_ = section(column, "minifig.editor.source");
  sourceTitle_ = secondaryLabel(QString());
  sourceValue_ = new QLabel;
  sourceValue_->setTextFormat(Qt::PlainText);
  sourceValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sourceForm_->addRow(sourceTitle_, sourceValue_);
  disposedWithSet_ = makeDisposedWithSetRow();
  sourceForm_->addRow(disposedWithSet_);

  QFormLayout* reference = section(column, "minifig.editor.reference");
  referenceBox_ = boxOf(reference);
  reference_ = new QLineEdit;
  reference_->setPlaceholderText(text("minifig.editor.referencePlaceholder"));
  reference->addRow(text("minifig.editor.referenceID"), reference_);

  acquisitionForm_ = section(column, "detail.inventory.acquisition");
  acquisitionBox_ = boxOf(acquisitionForm_);
  acquisitionType_ = enumPicker<AcquisitionType>(text("detail.inventory.howAcquired"));
  acquisitionForm_->addRow(text("detail.inventory.howAcquired"), acquisitionType_);
  pricePaidRow_ = priceRow(pricePaid_, priceCurrency_, text("detail.inventory.pricePaid"), locale, this);
  acquisitionForm_->addRow(text("detail.inventory.pricePaid"), pricePaidRow_);
  acquisitionDate_ = datePicker(text("detail.inventory.date"));
  acquisitionForm_->addRow(text("detail.inventory.date"), acquisitionDate_);
  source_ = new QLineEdit;
  source_->setPlaceholderText(text("detail.inventory.sourcePrompt"));
  acquisitionForm_->addRow(text("detail.inventory.source"), source_);

  QFormLayout* condition = section(column, "detail.inventory.condition");
  condition_ = enumPicker<OverallCondition>(text("detail.inventory.overall"));
  condition->addRow(text("detail.inventory.overall"), condition_);

  disposalForm_ = section(column, "detail.inventory.disposal");
  disposalBox_ = boxOf(disposalForm_);
  disposed_ = new QCheckBox;
  disposed_->setAccessibleName(text("detail.inventory.disposed"));
  disposalForm_->addRow(text("detail.inventory.disposed"), disposed_);
  disposalType_ = enumPicker<DisposalType>(text("detail.inventory.how"));
  disposalForm_->addRow(text("detail.inventory.how"), disposalType_);
  disposalDate_ = datePicker(text("detail.inventory.date"));
  disposalForm_->addRow(text("detail.inventory.date"), disposalDate_);
  salePriceRow_ = priceRow(salePrice_, disposalCurrency_, text("detail.inventory.salePrice"), locale, this);
  disposalForm_->addRow(text("detail.inventory.salePrice"), salePriceRow_);
  disposalNotes_ = new QLineEdit;
  disposalForm_->addRow(text("detail.inventory.notes"), disposalNotes_);

  QFormLayout* notes = section(column, "detail.inventory.notes");
  notes_ = new QPlainTextEdit;
  notes_->setFixedHeight(80);
  notes_->setAccessibleName(text("detail.inventory.notes"));
  notes->addRow(notes_);

  QFormLayout* actions = section(column, nullptr);
  actionsBox_ = boxOf(actions);
  trash_ = trashButton(actions);
  column->addStretch(1);
  setWidget(content);
}

void MinifigInstanceEditor::connectEdits() {
  const auto edit = [this](auto change) {
    model_->edit(change);
    updateRows();
  };
  using Form = MinifigInstanceForm;
  connect(reference_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](Form& form) { form.referenceID = value; }); });
  connect(acquisitionType_, &QComboBox::activated, this, [this, edit] {
    edit([this](Form& form) { form.acquisitionType = pickedCase<AcquisitionType>(acquisitionType_); });
  });
  connect(pricePaid_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](Form& form) { form.pricePaidText = value; }); });
  connect(priceCurrency_, &QComboBox::textActivated, this,
          [edit](const QString& code) { edit([&](Form& form) { form.priceCurrency = code; }); });
  connect(acquisitionDate_, &QDateEdit::userDateChanged, this, [edit](QDate date) {
    edit([&](Form& form) { form.acquisitionDate = withDate(form.acquisitionDate, date); });
  });
  connect(source_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](Form& form) { form.source = value; }); });
  connect(condition_, &QComboBox::activated, this, [this, edit] {
    edit([this](Form& form) {
      form.overallCondition = fromRawValue<OverallCondition>(condition_->currentData().toString());
    });
    const QSignalBlocker blocker(condition_);
    showOptionalCase(condition_, model_->form().overallCondition, overallConditionName(std::nullopt));
  });
  connect(disposed_, &QCheckBox::clicked, this, [edit](bool on) { edit([&](Form& form) { form.isDisposed = on; }); });
  connect(disposalType_, &QComboBox::activated, this,
          [this, edit] { edit([this](Form& form) { form.disposalType = pickedCase<DisposalType>(disposalType_); }); });
  connect(disposalDate_, &QDateEdit::userDateChanged, this,
          [edit](QDate date) { edit([&](Form& form) { form.disposalDate = withDate(form.disposalDate, date); }); });
  connect(salePrice_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](Form& form) { form.disposalPriceText = value; }); });
  connect(disposalCurrency_, &QComboBox::textActivated, this,
          [edit](const QString& code) { edit([&](Form& form) { form.disposalCurrency = code; }); });
  connect(disposalNotes_, &QLineEdit::textEdited, this,
          [edit](const QString& value) { edit([&](Form& form) { form.disposalNotes = value; }); });
  connect(notes_, &QPlainTextEdit::textChanged, this, [this, edit] {
    const QString value = notes_->toPlainText();
    if (value != model_->form().notes) edit([&](Form& form) { form.notes = value; });
  });
  connect(trash_, &QPushButton::clicked, this, &MinifigInstanceEditor::moveToTrash);
}

void MinifigInstanceEditor::setItem(const std::optional<ObjectID>& item) { model_->setItem(item); }

// Shows the form's values; the controls announce nothing while they are filled.
void MinifigInstanceEditor::fill() {
  const MinifigInstanceForm& form = model_->form();
  const QList<QObject*> controls{reference_, acquisitionType_,  pricePaid_,     priceCurrency_, acquisitionDate_,
                                 source_,    condition_,        disposed_,      disposalType_,  disposalDate_,
                                 salePrice_, disposalCurrency_, disposalNotes_, notes_};
  std::vector<std::unique_ptr<QSignalBlocker>> blocked;
  for (QObject* control : controls) blocked.push_back(std::make_unique<QSignalBlocker>(control));
  const bool fromSet = model_->isFromSet();
  sourceTitle_->setText(text(fromSet ? "minifig.editor.fromSet" : "minifig.editor.source"));
  sourceValue_->setText(fromSet ? model_->sourceSetName() : text("minifig.editor.external"));
  sourceForm_->setRowVisible(disposedWithSet_, fromSet && model_->isStoredDisposed());
  reference_->setText(form.referenceID);
  showCase(acquisitionType_, form.acquisitionType);
  pricePaid_->setText(form.pricePaidText);
  showCurrency(priceCurrency_, form.priceCurrency);
  acquisitionDate_->setDate(form.acquisitionDate.toLocalTime().date());
  source_->setText(form.source);
  showOptionalCase(condition_, form.overallCondition, overallConditionName(std::nullopt));
  disposed_->setChecked(form.isDisposed);
  showCase(disposalType_, form.disposalType);
  disposalDate_->setDate(form.disposalDate.toLocalTime().date());
  salePrice_->setText(form.disposalPriceText);
  showCurrency(disposalCurrency_, form.disposalCurrency);
  disposalNotes_->setText(form.disposalNotes);
  if (notes_->toPlainText() != form.notes) notes_->setPlainText(form.notes);
  for (QGroupBox* looseOnly : {referenceBox_, acquisitionBox_, disposalBox_, actionsBox_})
    looseOnly->setVisible(!fromSet);
  updateRows();
  setEnabled(model_->item().has_value());
}

void MinifigInstanceEditor::updateRows() {
  const MinifigInstanceForm& form = model_->form();
  const bool acquired = form.acquisitionType != AcquisitionType::unknown;
  for (QWidget* field : {pricePaidRow_, static_cast<QWidget*>(acquisitionDate_), static_cast<QWidget*>(source_)})
    acquisitionForm_->setRowVisible(field, acquired);
  for (QWidget* field : {static_cast<QWidget*>(disposalType_), static_cast<QWidget*>(disposalDate_),
                         static_cast<QWidget*>(disposalNotes_)})
    disposalForm_->setRowVisible(field, form.isDisposed);
  disposalForm_->setRowVisible(salePriceRow_, form.isDisposed && form.disposalType == DisposalType::sold);
}

bool MinifigInstanceEditor::isRowShown(QWidget* field) const {
  for (QWidget* box = field; box; box = box->parentWidget()) {
    if (box == this) break;
    if (qobject_cast<QGroupBox*>(box) && box->isHidden()) return false;
  }
  return isFormRowShown({acquisitionForm_, disposalForm_}, field);
}

void MinifigInstanceEditor::moveToTrash() {
  if (const auto error = model_->moveToTrash()) {
    showInformation(window(), text("minifig.detail.changeFailed.title"), *error);
    return;
  }
  emit movedToTrash();
}

}  // namespace pellworth
