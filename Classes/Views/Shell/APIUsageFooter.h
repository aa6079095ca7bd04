#pragma once

#include "ViewModels/Shell/APIUsageFooterModel.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace pellworth {

// Today's BrickLink calls against the daily limit: caption, "used/limit" and a thin bar, coloured
// as the count nears the limit.
class APIUsageBar : public QWidget {
  Q_OBJECT

 public:
  explicit APIUsageBar(QWidget* parent = nullptr);
  void setUsage(const APIUsage& usage);

  static QColor barColor(const APIUsage& usage);
  QLabel* countLabel() const { return count_; }
  QProgressBar* progressBar() const { return bar_; }

 private:
  QLabel* count_;
  QProgressBar* bar_;
};

// The strip at the foot of the sidebar; shows the bar only while BrickLink credentials are usable.
class APIUsageFooter : public QWidget {
  Q_OBJECT

 public:
  explicit APIUsageFooter(APIUsageFooterModel::ProbeFinder findProbe, QWidget* parent = nullptr);

  APIUsageFooterModel* model() const { return model_; }
  APIUsageBar* bar() const { return bar_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void update();

  APIUsageFooterModel* model_;
  APIUsageBar* bar_;
};

}  // namespace pellworth
