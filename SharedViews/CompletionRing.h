#pragma once

#include <QString>
#include <QWidget>

class QPainter;

namespace pellworth {

// A circular progress indicator: an arc from the top, clockwise, over `fraction` of the
// circle (green when complete, orange while partial) with the percentage in the middle.
class CompletionRing : public QWidget {
  Q_OBJECT
 public:
  CompletionRing(double fraction, qreal size, QWidget* parent = nullptr);

  // The percentage text: fraction × 100 truncated toward zero, exactly (a fraction short of 1
  // never reads 100), followed by "%"; "–" when the fraction is not finite or its percentage
  // does not fit a 64-bit integer. Every completion percentage is written by it.
  static QString percentageText(double fraction);

  // Draws the ring of `fraction` around `circle` (its size × size frame), without the percentage:
  // from a kept picture on the screen, stroked where a picture cannot stand for it (a printer,
  // a scaled or turned painter, a worker thread).
  static void paintRing(QPainter& painter, const QRectF& circle, double fraction);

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
