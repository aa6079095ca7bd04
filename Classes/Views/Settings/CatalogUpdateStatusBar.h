#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPropertyAnimation;

namespace pellworth {

class CatalogDatabaseService;

// A thin bar along the bottom of the main window, showing the catalog service's status and
// progress while it works with a progress above 0. At other times it takes no space.
class CatalogUpdateStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit CatalogUpdateStatusBar(CatalogDatabaseService& service, QWidget* parent = nullptr);

  // Whether the service's state calls for the bar (working with a progress above 0).
  bool wantsToShow() const;
  QLabel* statusLabel() const { return statusLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }

  static constexpr int kAnimationMs = 300;

 private:
  void update();
  void animateTo(bool shown);

  CatalogDatabaseService& service_;
  QWidget* spinner_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPropertyAnimation* animation_ = nullptr;
  bool shown_ = false;
};

}  // namespace pellworth
