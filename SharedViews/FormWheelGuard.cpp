#include "FormWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace pellworth {

namespace {

// The controls whose value the wheel steps.
QWidget* steppedControl(QObject* object) {
  if (auto* combo = qobject_cast<QComboBox*>(object)) return combo;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) return spin;
  return nullptr;
}

QAbstractScrollArea* scrollingAncestor(const QWidget* widget) {
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent)) return area;
    if (parent->isWindow()) break;
  }
  return nullptr;
}

}  // namespace

FormWheelGuard::FormWheelGuard() { qApp->installEventFilter(this); }

FormWheelGuard::~FormWheelGuard() { qApp->removeEventFilter(this); }

bool FormWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel) return false;
  QWidget* control = steppedControl(watched);
  if (!control) return false;
  if (event->type() == QEvent::Polish) {
    // Qt focuses a control of wheel focus before anyone sees the wheel event.
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    return false;
  }
  QAbstractScrollArea* area = scrollingAncestor(control);
  if (!area || control->hasFocus()) return false;
  // The form scrolls instead: sent on here, since Qt hands a wheel event that a control ignores
  // on to its parents only when it came from the window system.
  auto* wheel = static_cast<QWheelEvent*>(event);
  QWidget* viewport = area->viewport();
  QWheelEvent forwarded(control->mapTo(viewport, wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                        wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
  QCoreApplication::sendEvent(viewport, &forwarded);
  wheel->accept();
  return true;
}

}  // namespace pellworth
