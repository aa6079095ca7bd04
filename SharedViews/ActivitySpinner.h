#pragma once

#include <QTimer>
#include <QWidget>

namespace pellworth {

// A small indeterminate spinner that turns while it is shown.
class ActivitySpinner : public QWidget {
 public:
  explicit ActivitySpinner(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int phase_ = 0;
};

}  // namespace pellworth
