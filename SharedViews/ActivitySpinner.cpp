#include "ActivitySpinner.h"

#include "CachedShape.h"
#include "PlatformAdjustments.h"
#include "SymbolPainter.h"

#include <QPainter>

namespace pellworth {

ActivitySpinner::ActivitySpinner(QWidget* parent) : QWidget(parent) {
  setFixedSize(int(kSmallSpinner), int(kSmallSpinner));
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % 12;
    update();
  });
}

void ActivitySpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_.start();
}

void ActivitySpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.stop();
}

// Twelve looks, turned through every 80 ms while anything loads: each is drawn once and copied.
void ActivitySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor colour = secondaryForeground();
  const QPointF centre = rect().center();
  paintCachedShape(
      painter, QRectF(rect()), QStringLiteral("spinner.%1.%2").arg(phase_).arg(colour.rgba()),
      [&](QPainter& p, const QRectF& box) { paintSpinner(p, box.topLeft() + centre, kSmallSpinner, phase_, colour); });
}

}  // namespace pellworth
