#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace pellworth {

class CatalogDatabaseService;

// The sheet through which a user without a usable catalog builds one. It follows the catalog
// service's state alone, starts builds and cancels them, and closes by itself half a second after
// the build completes. Escape does nothing; closing the sheet's frame closes its main window with
// it, so the user can always leave.
class CatalogSetupView : public QDialog {
  Q_OBJECT

 public:
  explicit CatalogSetupView(CatalogDatabaseService& service, QWidget* parent = nullptr);

  static constexpr int kCloseDelayMs = 500;

  // The visible parts, for tests.
  QPushButton* startButton() const { return startButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* retryButton() const { return retryButton_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QLabel* statusLabel() const { return statusLabel_; }
  QLabel* explanationLabel() const { return explanationLabel_; }
  QLabel* failureLabel() const { return failureLabel_; }
  QWidget* currentBlock() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void showState();
  void dismiss();
  QWidget* makeIdleBlock();
  QWidget* makeWorkingBlock();
  QWidget* makeCompletedBlock();
  QWidget* makeFailedBlock();

  CatalogDatabaseService& service_;
  bool dismissing_ = false;
  QStackedWidget* blocks_ = nullptr;
  QWidget* idleBlock_ = nullptr;
  QWidget* workingBlock_ = nullptr;
  QWidget* completedBlock_ = nullptr;
  QWidget* failedBlock_ = nullptr;
  QLabel* explanationLabel_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QLabel* failureLabel_ = nullptr;
  QPushButton* retryButton_ = nullptr;
};

}  // namespace pellworth
