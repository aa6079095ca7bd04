/*
 * Builds an editing form in six steps, all in the constructor or one per turn of the event loop,
 * and binds it to a view model. A user's change runs through edit into the model's form, and
 * showEdited then follows the result; in the other direction, loaded and followed run fill, which
 * writes the form into the controls made so far. madeSections_ ties these together: buildSection
 * and fillSection number the sections alike, so their two switches must change together.
 */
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

// Callers hide this box and not just the form inside it, so the section's frame goes as well. The
// form must sit directly in a group box, otherwise the result is null.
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
    : MinifigInstanceEditor(new MinifigInstanceEditorViewModel(context, defaults, nullptr, locale), parent, building) {}

MinifigInstanceEditor::MinifigInstanceEditor(MinifigInstanceEditorViewModel* model, QWidget* parent, Building building)
    : CopyEditorView(*model,
                     {"minifig.editor.saveWaiting", "minifig.editor.copyGone", "minifig.editor.readFailed.title",
                      "minifig.editor.saveFailed.title", "minifig.detail.changeFailed.title"},
                     parent),
      model_(model) {
  // Sections go above the stretch, so one that arrives leaves those above it where they are.
  stretch_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  column()->addSpacerItem(stretch_);
  connect(model_, &MinifigInstanceEditorViewModel::loaded, this, &MinifigInstanceEditor::fill);
  connect(model_, &MinifigInstanceEditorViewModel::followed, this, &MinifigInstanceEditor::fill);
  // The first section is made before the constructor returns in both ways of building, so the
  // editor has content from the start. The built signal belongs to the way over turns; otherwise
  // the form is complete when the constructor ends.
  buildSection();
  if (building == Building::overTurns) {
    buildNextSectionLater();
    return;
  }
  while (!isBuilt()) buildSection();
}

// Called here and not left to the base classes, because the controls and this class's members
// still exist at this point.
MinifigInstanceEditor::~MinifigInstanceEditor() { saveAndStopFollowing(); }

// Posts one section at a time and the next only after it is made, so other events get their turn
// in between. As the constructor made the first, five turns follow and built is emitted in the
// last.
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
  // Taking the stretch out lets the new section go to the end of the column. removeItem does not
  // delete it, so the same item is put back below.
  column()->removeItem(stretch_);
  const int before = column()->count();
  switch (madeSections_) {
    case 0: buildSource(); break;
    case 1: buildReference(); break;
    case 2: buildAcquisition(); break;
    case 3: buildCondition(); break;
    case 4: buildDisposal(); break;
    case 5: buildNotesAndActions(); break;
  }
  // Goes through the items added since the count was taken, because a step can add more than one
  // box: the last adds the notes and the actions. Polishing and measuring here puts that cost in
  // the section's own turn and not in a later layout.
  for (int item = before; item < column()->count(); ++item) {
    if (QWidget* box = column()->itemAt(item)->widget()) {
      box->ensurePolished();
      (void)box->sizeHint();
    }
  }
  column()->addSpacerItem(stretch_);
  // Raised before the fill and only after the controls exist, so a fill that arrives between two
  // turns touches no control that is still unset.
  ++madeSections_;
  fillSection(madeSections_ - 1);
}

void MinifigInstanceEditor::edit(const std::function<void(MinifigInstanceForm&)>& change) {
  model_->edit(change);
  showEdited(model_->form());
}

void MinifigInstanceEditor::buildSource() {
  sourceForm_ = section(column(), "minifig.editor.source");
  sourceTitle_ = secondaryLabel(QString());
  sourceValue_ = new QLabel;
  sourceValue_->setTextFormat(Qt::PlainText);
  sourceValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sourceForm_->addRow(sourceTitle_, sourceValue_);
  disposedWithSet_ = makeDisposedWithSetRow();
  sourceForm_->addRow(disposedWithSet_);
}

void MinifigInstanceEditor::buildReference() {
  QFormLayout* reference = section(column(), "minifig.editor.reference");
  referenceBox_ = boxOf(reference);
  reference_ = textField(text("minifig.editor.referencePlaceholder"));
  reference->addRow(text("minifig.editor.referenceID"), reference_);
  // textEdited comes from typing and not from setText, so filling the field does not return here
  // as an edit.
  connect(reference_, &QLineEdit::textEdited, this,
          [this](const QString& value) { edit([&](Form& form) { form.referenceID = value; }); });
}

void MinifigInstanceEditor::buildAcquisition() {
  makeAcquisitionSection<Form>([this](const auto& change) { edit(change); });
}

void MinifigInstanceEditor::buildCondition() {
  QFormLayout* condition = section(column(), "detail.inventory.condition");
  condition_ = enumPicker<OverallCondition>(text("detail.inventory.overall"));
  condition->addRow(text("detail.inventory.overall"), condition_);
  // activated is likewise emitted only for a choice by the user, not when fillSection sets the
  // case.
  connect(condition_, &QComboBox::activated, this,
          [this] { edit([this](Form& form) { form.overallCondition = pickedCase<OverallCondition>(condition_); }); });
}

void MinifigInstanceEditor::buildDisposal() {
  makeDisposalSection<Form>([this](const auto& change) { edit(change); });
}

void MinifigInstanceEditor::buildNotesAndActions() {
  QFormLayout* notes = section(column(), "detail.inventory.notes");
  notes_ = notesEditor();
  notes->addRow(notes_);
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    const QString value = notes_->toPlainText();
    // QPlainTextEdit has no signal for typing alone, so the text is compared with the form: a text
    // the form already holds is no edit and does not go to the model.
    if (value != model_->form().notes) edit([&](Form& form) { form.notes = value; });
  });

  QFormLayout* actions = section(column(), nullptr);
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
  // A copy that came with a set shows the set's name as its source and hides reference,
  // acquisition, disposal and the trash button. Condition and notes stay editable for both kinds
  // of copy.
  const bool fromSet = model_->isFromSet();
  switch (section) {
    case 0:
      sourceTitle_->setText(text(fromSet ? "minifig.editor.fromSet" : "minifig.editor.source"));
      sourceValue_->setText(fromSet ? model_->sourceSetName() : text("minifig.editor.external"));
      // Follows the stored state of the copy and appears only for one from a set.
      sourceForm_->setRowVisible(disposedWithSet_, fromSet && model_->isStoredDisposed());
      break;
    case 1: {
      const QSignalBlocker blocker(reference_);
      showText(reference_, form.referenceID);
      referenceBox_->setVisible(!fromSet);
      break;
    }
    case 2:
      fillAcquisition(form);
      boxOf(acquisition_.form)->setVisible(!fromSet);
      break;
    case 3: {
      const QSignalBlocker blocker(condition_);
      showCase(condition_, form.overallCondition);
      break;
    }
    case 4:
      fillDisposal(form);
      boxOf(disposal_.form)->setVisible(!fromSet);
      break;
    case 5: {
      const QSignalBlocker blocker(notes_);
      // Replacing the text would reset the cursor and the undo history, so it happens only when
      // the text differs, not when the form merely holds what was just typed.
      if (notes_->toPlainText() != form.notes) notes_->setPlainText(form.notes);
      actionsBox_->setVisible(!fromSet);
      break;
    }
  }
  // Runs after each section, so updateRows and showState must cope with a form whose later
  // sections do not exist yet.
  updateRows(form);
  // Without an item the whole editor is disabled, and nothing can be typed into a form that
  // belongs to no copy.
  setEnabled(model_->item().has_value());
  showState();
}

}  // namespace pellworth
