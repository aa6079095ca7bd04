#pragma once

#include "Services/CSVExportOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace pellworth {

// The sheet in which the user sets a collection export's options. Every change is written into
// the presenter's options at once, so Cancel keeps what was chosen for the next time; Export
// asks the presenter to close the sheet and export.
class ExportOptionsView : public QDialog {
  Q_OBJECT

 public:
  ExportOptionsView(CSVExportOptions& options, QWidget* parent = nullptr);

  QCheckBox* includeIDsToggle() const { return includeIDs_; }
  QComboBox* partsModePicker() const { return partsMode_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* exportButton() const { return export_; }

 signals:
  void exportRequested();

 private:
  CSVExportOptions& options_;
  QCheckBox* includeIDs_ = nullptr;
  QComboBox* partsMode_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* export_ = nullptr;
};

}  // namespace pellworth
