/*
 * Advances a phase through twelve steps on a timer and repaints at each, so a full turn takes 12
 * times 80, or 960 ms. The timer runs only between the show and hide events, so a hidden spinner
 * asks for no repaints.
 */
#include "ActivitySpinner.h"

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

// paintSpinner keeps each of the twelve looks and copies it.
void ActivitySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintSpinner(painter, rect().center(), kSmallSpinner, phase_, secondaryForeground());
}

}  // namespace pellworth
