#pragma once

#include "ViewModels/Settings/SettingsViewModel.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pellworth {

// The cache and data tab: the catalog database (size, build date, update check, rebuild and
// cancel), the image caches' disk usage and clearing, the application folder, and the export
// and reset of the collection.
class CacheSettingsTab : public QWidget {
  Q_OBJECT

 public:
  explicit CacheSettingsTab(SettingsViewModel::Environment environment, QWidget* parent = nullptr);

  SettingsViewModel* viewModel() const { return viewModel_; }
  QLabel* databaseLabel() const { return databaseLabel_; }
  QLabel* statusLabel() const { return statusLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QLabel* updateCheckLabel() const { return updateCheckLabel_; }
  QPushButton* checkButton() const { return checkButton_; }
  QPushButton* rebuildButton() const { return rebuildButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QLabel* imageCacheLabel() const { return imageCacheLabel_; }
  QPushButton* clearButton() const { return clearButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* resetButton() const { return resetButton_; }

  // The reset confirmation: reset, export first, or cancel.
  void confirmReset();
  // Asks where to save, then exports (and, when `thenReset`, resets after a written file).
  void exportData(bool thenReset);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showState();

  SettingsViewModel* viewModel_;
  QLabel* databaseLabel_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* failureLabel_ = nullptr;
  QLabel* updateCheckLabel_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* rebuildButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QLabel* imageCacheLabel_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* resetButton_ = nullptr;
  QString exportPath_;  // where the last export was asked to write
};

}  // namespace pellworth
