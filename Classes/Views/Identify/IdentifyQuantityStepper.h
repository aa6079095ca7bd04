#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace pellworth {

// The least quantity of one part filter: minus, the value, plus. It shows at least 1; minus
// goes off below 2 and plus above 19. A press asks for the value one lower or higher and leaves
// storing it (and clamping) to the host.
class IdentifyQuantityStepper : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLowest = 1;
  static constexpr int kHighest = 20;

  explicit IdentifyQuantityStepper(int minQuantity, QWidget* parent = nullptr);

  void setMinQuantity(int minQuantity);
  int shownValue() const { return value_; }
  QToolButton* minusButton() const { return minus_; }
  QToolButton* plusButton() const { return plus_; }
  QLabel* valueLabel() const { return label_; }

 signals:
  void quantityRequested(int quantity);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showSteps();

  int value_ = kLowest;
  QToolButton* minus_;
  QLabel* label_;
  QToolButton* plus_;
};

}  // namespace pellworth
