#pragma once

#include "Services/ImportStage.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace pellworth {

// The sheet a collection import shows from the moment its file is chosen until its summary: the
// file's name, a bar and the step under way. It has no button: the import cannot be stopped but
// by quitting, and Escape leaves the sheet where it is.
class ImportProgressView : public QDialog {
  Q_OBJECT

 public:
  explicit ImportProgressView(const QString& fileName, QWidget* parent = nullptr);

  // The import reached `stage`; of the file's `total` rows (0 while not yet counted) `done` are
  // stored.
  void showProgress(ImportStage stage, qint64 done, qint64 total);

  QProgressBar* progressBar() const { return bar_; }
  QLabel* stepLabel() const { return step_; }

 protected:
  void reject() override {}

 private:
  QProgressBar* bar_ = nullptr;
  QLabel* step_ = nullptr;
};

}  // namespace pellworth
