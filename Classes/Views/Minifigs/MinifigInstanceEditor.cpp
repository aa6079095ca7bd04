#include "Views/Minifigs/MinifigInstanceEditor.h"

#include "AppSymbol.h"
#include "Concurrency/ServiceThreads.h"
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
using Form = MinifigInstanceForm;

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
                                             const QLocale& locale, Building building)
    : QScrollArea(parent), model_(new MinifigInstanceEditorViewModel(context, defaults, this, locale)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  waiting_ = formNote(column_, "saveWaitingNote");
  waiting_->setText(text("minifig.editor.saveWaiting"));
  gone_ = formNote(column_, "copyGoneNote");
  gone_->setText(text("minifig.editor.copyGone"));
  // Sections go above the stretch, so one that arrives leaves those above it where they are.
  stretch_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  column_->addSpacerItem(stretch_);
  setWidget(content);
  connect(model_, &MinifigInstanceEditorViewModel::loaded, this, &MinifigInstanceEditor::fill);
  connect(model_, &MinifigInstanceEditorViewModel::followed, this, &MinifigInstanceEditor::fill);
  connect(model_, &MinifigInstanceEditorViewModel::waitingChanged, this, &MinifigInstanceEditor::showState);
  connect(model_, &MinifigInstanceEditorViewModel::gone, this, &MinifigInstanceEditor::showState);
  // A copy that could not be read leaves an empty form that takes no edits, and says why.
  connect(model_, &MinifigInstanceEditorViewModel::loaded, this, [this] {
    widget()->setEnabled(!model_->loadFailure());
    if (const auto& failure = model_->loadFailure())
      showInformation(window(), text("minifig.editor.readFailed.title"), *failure);
  });
  connect(model_, &MinifigInstanceEditorViewModel::saveFailed, this, [this](const QString& message) {
    showInformation(window(), text("minifig.editor.saveFailed.title"), message);
  });
  buildSection();
  if (building == Building::overTurns) {
    buildNextSectionLater();
    return;
  }
  while (!isBuilt()) buildSection();
}

MinifigInstanceEditor::~MinifigInstanceEditor() {
  model_->flush();
  disconnect(model_, nullptr, this, nullptr);
}

void MinifigInstanceEditor::buildNextSectionLater() {
  postToMainThread(this, [this] {
    buildSection();
    if (isBuilt())
      emit built();
    else
      buildNextSectionLater();
  });
}

// Makes the next section with its edits, styles and measures it, and shows the copy's values in it.
void MinifigInstanceEditor::buildSection() {
  static_assert(kSections == 6, "one case per section below");
  column_->removeItem(stretch_);
  const int before = column_->count();
  switch (madeSections_) {
    case 0: buildSource(); break;
    case 1: buildReference(); break;
    case 2: buildAcquisition(); break;
    case 3: buildCondition(); break;
    case 4: buildDisposal(); break;
    case 5: buildNotesAndActions(); break;
  }
  for (int item = before; item < column_->count(); ++item) {
    if (QWidget* box = column_->itemAt(item)->widget()) {
      box->ensurePolished();
      (void)box->sizeHint();
    }
  }
  column_->addSpacerItem(stretch_);
  ++madeSections_;
  fillSection(madeSections_ - 1);
}

void MinifigInstanceEditor::edit(const std::function<void(MinifigInstanceForm&)>& change) {
  model_->edit(change);
  updateRows();
}

void MinifigInstanceEditor::buildSource() {
  sourceForm_ = section(column_, "minifig.editor.source");
  sourceTitle_ = secondaryLabel(QString());
  sourceValue_ = new QLabel;
  sourceValue_->setTextFormat(Qt::PlainText);
  sourceValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sourceForm_->addRow(sourceTitle_, sourceValue_);
  disposedWithSet_ = makeDisposedWithSetRow();
  sourceForm_->addRow(disposedWithSet_);
}

void MinifigInstanceEditor::buildReference() {
  QFormLayout* reference = section(column_, "minifig.editor.reference");
  referenceBox_ = boxOf(reference);
  reference_ = new QLineEdit;
  reference_->setPlaceholderText(text("minifig.editor.referencePlaceholder"));
  reference->addRow(text("minifig.editor.referenceID"), reference_);
  connect(reference_, &QLineEdit::textEdited, this,
          [this](const QString& value) { edit([&](Form& form) { form.referenceID = value; }); });
}

void MinifigInstanceEditor::buildAcquisition() {
  acquisitionForm_ = section(column_, "detail.inventory.acquisition");
  acquisitionBox_ = boxOf(acquisitionForm_);
  acquisitionType_ = enumPicker<AcquisitionType>(text("detail.inventory.howAcquired"));
  acquisitionForm_->addRow(text("detail.inventory.howAcquired"), acquisitionType_);
  pricePaidRow_ = priceRow(pricePaid_, priceCurrency_, text("detail.inventory.pricePaid"), model_->locale());
  acquisitionForm_->addRow(text("detail.inventory.pricePaid"), pricePaidRow_);
  acquisitionDate_ = datePicker(text("detail.inventory.date"));
  acquisitionForm_->addRow(text("detail.inventory.date"), acquisitionDate_);
  source_ = new QLineEdit;
  source_->setPlaceholderText(text("detail.inventory.sourcePrompt"));
  acquisitionForm_->addRow(text("detail.inventory.source"), source_);
  connectAcquisitionEdits<Form>(this, {acquisitionType_, pricePaid_, priceCurrency_, acquisitionDate_, source_},
                                [this](const auto& change) { edit(change); });
}

void MinifigInstanceEditor::buildCondition() {
  QFormLayout* condition = section(column_, "detail.inventory.condition");
  condition_ = enumPicker<OverallCondition>(text("detail.inventory.overall"));
  condition->addRow(text("detail.inventory.overall"), condition_);
  connect(condition_, &QComboBox::activated, this, [this] {
    edit([this](Form& form) {
      form.overallCondition = fromRawValue<OverallCondition>(condition_->currentData().toString());
    });
    const QSignalBlocker blocker(condition_);
    showOptionalCase(condition_, model_->form().overallCondition, overallConditionName(std::nullopt));
  });
}

void MinifigInstanceEditor::buildDisposal() {
  disposalForm_ = section(column_, "detail.inventory.disposal");
  disposalBox_ = boxOf(disposalForm_);
  disposed_ = new QCheckBox;
  disposed_->setAccessibleName(text("detail.inventory.disposed"));
  disposalForm_->addRow(text("detail.inventory.disposed"), disposed_);
  disposalType_ = enumPicker<DisposalType>(text("detail.inventory.how"));
  disposalForm_->addRow(text("detail.inventory.how"), disposalType_);
  disposalDate_ = datePicker(text("detail.inventory.date"));
  disposalForm_->addRow(text("detail.inventory.date"), disposalDate_);
  salePriceRow_ = priceRow(salePrice_, disposalCurrency_, text("detail.inventory.salePrice"), model_->locale());
  disposalForm_->addRow(text("detail.inventory.salePrice"), salePriceRow_);
  disposalNotes_ = new QLineEdit;
  disposalForm_->addRow(text("detail.inventory.notes"), disposalNotes_);
  connect(disposed_, &QCheckBox::clicked, this, [this](bool on) { edit([&](Form& form) { form.isDisposed = on; }); });
  connect(disposalType_, &QComboBox::activated, this,
          [this] { edit([this](Form& form) { form.disposalType = pickedCase<DisposalType>(disposalType_); }); });
  connect(disposalDate_, &QDateEdit::userDateChanged, this,
          [this](QDate date) { edit([&](Form& form) { form.disposalDate = withDate(form.disposalDate, date); }); });
  connect(salePrice_, &PriceField::taken, this,
          [this](const QString& value) { edit([&](Form& form) { form.disposalPriceText = value; }); });
  connect(disposalCurrency_, &QComboBox::textActivated, this,
          [this](const QString& code) { edit([&](Form& form) { form.disposalCurrency = code; }); });
  connect(disposalNotes_, &QLineEdit::textEdited, this,
          [this](const QString& value) { edit([&](Form& form) { form.disposalNotes = value; }); });
}

void MinifigInstanceEditor::buildNotesAndActions() {
  QFormLayout* notes = section(column_, "detail.inventory.notes");
  notes_ = new QPlainTextEdit;
  notes_->setFixedHeight(80);
  notes_->setAccessibleName(text("detail.inventory.notes"));
  notes->addRow(notes_);
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    const QString value = notes_->toPlainText();
    if (value != model_->form().notes) edit([&](Form& form) { form.notes = value; });
  });

  QFormLayout* actions = section(column_, nullptr);
  actionsBox_ = boxOf(actions);
  trash_ = trashButton(actions);
  connect(trash_, &QPushButton::clicked, this, &MinifigInstanceEditor::moveToTrash);
}

void MinifigInstanceEditor::setItem(const std::optional<ObjectID>& item) { model_->setItem(item); }

void MinifigInstanceEditor::fill() {
  for (int section = 0; section < madeSections_; ++section) fillSection(section);
}

// Shows the form's values in one made section; its controls announce nothing while they are filled.
void MinifigInstanceEditor::fillSection(int section) {
  const MinifigInstanceForm& form = model_->form();
  const bool fromSet = model_->isFromSet();
  switch (section) {
    case 0:
      sourceTitle_->setText(text(fromSet ? "minifig.editor.fromSet" : "minifig.editor.source"));
      sourceValue_->setText(fromSet ? model_->sourceSetName() : text("minifig.editor.external"));
      sourceForm_->setRowVisible(disposedWithSet_, fromSet && model_->isStoredDisposed());
      break;
    case 1: {
      const QSignalBlocker blocker(reference_);
      showText(reference_, form.referenceID);
      referenceBox_->setVisible(!fromSet);
      break;
    }
    case 2: {
      const QSignalBlocker blockers[]{QSignalBlocker(acquisitionType_), QSignalBlocker(pricePaid_),
                                      QSignalBlocker(priceCurrency_), QSignalBlocker(acquisitionDate_),
                                      QSignalBlocker(source_)};
      showAcquisition(AcquisitionFields{acquisitionType_, pricePaid_, priceCurrency_, acquisitionDate_, source_}, form);
      acquisitionBox_->setVisible(!fromSet);
      break;
    }
    case 3: {
      const QSignalBlocker blocker(condition_);
      showOptionalCase(condition_, form.overallCondition, overallConditionName(std::nullopt));
      break;
    }
    case 4: {
      const QSignalBlocker blockers[]{QSignalBlocker(disposed_),         QSignalBlocker(disposalType_),
                                      QSignalBlocker(disposalDate_),     QSignalBlocker(salePrice_),
                                      QSignalBlocker(disposalCurrency_), QSignalBlocker(disposalNotes_)};
      showDisposal(
          DisposalFields{disposed_, disposalType_, disposalDate_, salePrice_, disposalCurrency_, disposalNotes_}, form);
      disposalBox_->setVisible(!fromSet);
      break;
    }
    case 5: {
      const QSignalBlocker blocker(notes_);
      if (notes_->toPlainText() != form.notes) notes_->setPlainText(form.notes);
      actionsBox_->setVisible(!fromSet);
      break;
    }
  }
  updateRows();
  setEnabled(model_->item().has_value());
  showState();
}

// What the editor says above its form, and whether the form takes edits.
void MinifigInstanceEditor::showState() {
  waiting_->setVisible(model_->isWaiting() && !model_->isGone());
  gone_->setVisible(model_->isGone());
  enableSections(widget(), !model_->isGone());
}

void MinifigInstanceEditor::updateRows() {
  const MinifigInstanceForm& form = model_->form();
  const bool acquired = form.acquisitionType != AcquisitionType::unknown;
  if (acquisitionForm_) {
    for (QWidget* field : {pricePaidRow_, static_cast<QWidget*>(acquisitionDate_), static_cast<QWidget*>(source_)})
      acquisitionForm_->setRowVisible(field, acquired);
  }
  if (disposalForm_) {
    for (QWidget* field : {static_cast<QWidget*>(disposalType_), static_cast<QWidget*>(disposalDate_),
                           static_cast<QWidget*>(disposalNotes_)})
      disposalForm_->setRowVisible(field, form.isDisposed);
    disposalForm_->setRowVisible(salePriceRow_, form.isDisposed && form.disposalType == DisposalType::sold);
  }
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
