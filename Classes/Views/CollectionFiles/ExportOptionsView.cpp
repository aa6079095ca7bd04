/*
 * Builds the export options dialog and ties its two controls to an options object owned by the
 * caller. Each change is written there at once, so it stays whichever way the dialog closes. The
 * dialog exports nothing itself: the Export button only emits a signal, and whoever receives it
 * closes the dialog and starts the work.
 */
#include "Views/CollectionFiles/ExportOptionsView.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

// Keeps a reference to the options, which therefore must outlive the dialog.
ExportOptionsView::ExportOptionsView(CSVExportOptions& options, QWidget* parent) : QDialog(parent), options_(options) {
  setWindowTitle(localized(QStringLiteral("export.options.title")));
  setFixedSize(400, 280);

  auto* general = new QGroupBox(localized(QStringLiteral("export.options.general")));
  includeIDs_ = new QCheckBox(localized(QStringLiteral("export.options.includeIDs")));
  includeIDs_->setChecked(options_.includeReferenceIDs);
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addWidget(includeIDs_);

  auto* parts = new QGroupBox(localized(QStringLiteral("export.options.partsChecklist")));
  partsMode_ = new QComboBox;
  for (const auto mode : CSVExportOptions::kAllModes)
    partsMode_->addItem(localized(CSVExportOptions::labelKey(mode)), CSVExportOptions::rawValue(mode));
  // Finds the entry by its stored raw value, not by position or by its translated label.
  partsMode_->setCurrentIndex(partsMode_->findData(CSVExportOptions::rawValue(options_.partsListMode)));
  auto* hint = new QLabel(localized(QStringLiteral("export.options.partsHint")));
  hint->setWordWrap(true);
  hint->setFont(textStyleFont(TextStyle::caption));
  QPalette hintPalette = hint->palette();
  hintPalette.setColor(QPalette::WindowText, secondaryForeground());
  hint->setPalette(hintPalette);
  auto* partsLayout = new QFormLayout(parts);
  partsLayout->addRow(localized(QStringLiteral("export.options.partsMode")), partsMode_);
  partsLayout->addRow(hint);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);

  cancel_ = new QPushButton(localized(QStringLiteral("export.options.cancel")));
  export_ = new QPushButton(localized(QStringLiteral("export.options.export")));
  export_->setDefault(true);  // Return; Escape rejects the dialog, which is Cancel
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(export_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(general);
  layout->addWidget(parts);
  layout->addStretch();
  layout->addWidget(divider);
  layout->addLayout(buttons);

  // Connected only after the controls have been filled. Adding the first entry to an empty combo
  // box selects it, and an earlier connection would write that mode over the stored one.
  connect(includeIDs_, &QCheckBox::toggled, this, [this](bool on) { options_.includeReferenceIDs = on; });
  connect(partsMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A value that names no mode leaves the option as it was.
    if (const auto mode = CSVExportOptions::modeFromRawValue(partsMode_->itemData(index).toString()))
      options_.partsListMode = *mode;
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(export_, &QPushButton::clicked, this, &ExportOptionsView::exportRequested);
}

}  // namespace pellworth
