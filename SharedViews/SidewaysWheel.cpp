#include "SidewaysWheel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace pellworth {

namespace {

// Whether a scroll area around `widget` can move up or down now.
bool pageAroundScrolls(const QWidget* widget) {
  for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(around)) {
      const QScrollBar* bar = area->verticalScrollBar();
      if (bar->maximum() > bar->minimum()) return true;
    }
  }
  return false;
}

}  // namespace

void SidewaysWheel::install(QAbstractScrollArea* row) { row->viewport()->installEventFilter(new SidewaysWheel(row)); }

SidewaysWheel::SidewaysWheel(QAbstractScrollArea* row) : QObject(row), row_(row) {}

bool SidewaysWheel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != row_->viewport() || event->type() != QEvent::Wheel) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  const QPoint delta = wheel->angleDelta();
  if (std::abs(delta.x()) > std::abs(delta.y())) return false;  // a sideways wheel scrolls the row itself
  QScrollBar* bar = row_->horizontalScrollBar();
  const int before = bar->value();
  if ((wheel->modifiers() & Qt::ShiftModifier) || !pageAroundScrolls(row_)) {
    const double notches = delta.y() / double(QWheelEvent::DefaultDeltasPerStep);
    bar->setValue(before - qRound(notches * QApplication::wheelScrollLines() * bar->singleStep()));
  }
  // Unused, the turn is ignored and consumed: the application hands it on to the widgets around.
  wheel->setAccepted(bar->value() != before);
  return true;
}

}  // namespace pellworth
