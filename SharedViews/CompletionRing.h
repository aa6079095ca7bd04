#pragma once

#include <QString>
#include <QWidget>

namespace pellworth {

// A circular progress indicator: an arc from the top, clockwise, over `fraction` of the
// circle (green when complete, orange while partial) with the percentage in the middle.
class CompletionRing : public QWidget {
  Q_OBJECT
 public:
  CompletionRing(double fraction, qreal size, QWidget* parent = nullptr);

  // The percentage text: fraction × 100 truncated toward zero, followed by "%"; "–" when
  // the fraction is not finite or its percentage does not fit a 64-bit integer.
  static QString percentageText(double fraction);

  QSize sizeHint() const override;
  double fraction() const { return fraction_; }
  void setFraction(double fraction);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_;
  qreal size_;
};

}  // namespace pellworth
