/*
 * Supplies the common frame of the credential sheets: the window setup, the service's row, the
 * error caption and the button bar. The functions keep no state; the sheet holds the widgets they
 * create and passes them to showWorkingState() whenever its model changes. That call also gives
 * Save its text, so it must follow addButtonBar() before the sheet is shown.
 */
#include "Views/Settings/CredentialSheetParts.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Settings/CredentialFormModel.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth::CredentialSheetParts {

QString title(const CredentialFormModel& model) {
  return localizedFormat(model.existing() ? QStringLiteral("settings.apiKeys.editor.title.edit %@")
                                          : QStringLiteral("settings.apiKeys.editor.title.add %@"),
                         {model.providerInfo().displayName});
}

QLabel* makeTopLevelErrorLabel() {
  auto* label = new QLabel;
  label->setFont(textStyleFont(TextStyle::caption));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, readableStatusColor(QColor(Qt::red)));
  label->setPalette(palette);
  label->hide();
  return label;
}

// The column has no margins, so the divider of the button bar reaches both edges; the form has to
// bring its own.
QVBoxLayout* setUpSheet(QDialog* sheet, const CredentialFormModel& model, QSize size) {
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setWindowTitle(title(model));
  sheet->setFixedSize(size);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

QHBoxLayout* makeProviderRow(const QString& displayName) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(localized(QStringLiteral("settings.apiKeys.editor.providerLabel")));
  label->setMinimumWidth(130);
  row->addWidget(label);
  row->addWidget(new QLabel(displayName), 1);
  return row;
}

// Cancel (Escape) and the default Save button, right-aligned with a 12-point margin.
void addButtonBar(QVBoxLayout* column, QPushButton*& cancel, QPushButton*& save) {
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 12, 12, 12);
  row->addStretch(1);
  // Both pointers are handed back through the reference parameters. The clicks are left for the
  // caller to connect.
  cancel = new QPushButton(localized(QStringLiteral("general.cancel")));
  // Buttons in a QDialog are auto-default and take over as default once focused. Without that,
  // Return still goes to Save when Cancel has the focus.
  cancel->setAutoDefault(false);
  save = new QPushButton;
  save->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(save);
  column->addWidget(bar);
}

void showWorkingState(const CredentialFormModel& model, QPushButton* cancel, QPushButton* save, QLabel* topLevelError) {
  save->setText(localized(model.saveButtonKey()));
  save->setEnabled(!model.isWorking());
  // Cancel is usable when idle and during a check, but not during other work: with isWorking()
  // true and isChecking() false it is disabled.
  cancel->setEnabled(!model.isWorking() || model.isChecking());
  topLevelError->setText(model.topLevelError().value_or(QString()));
  // A model without a message hides the label, so the caption of an earlier failure disappears.
  topLevelError->setVisible(model.topLevelError().has_value());
}

}  // namespace pellworth::CredentialSheetParts
