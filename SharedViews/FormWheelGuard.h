#pragma once

#include <QObject>

namespace pellworth {

// Over a form that scrolls, the mouse wheel scrolls the form: a combo box, spin box or date field
// inside a scroll area takes the wheel only while it has the keyboard focus, so scrolling past it
// never changes (and saves) its value. One guard for the whole application, made once the
// application object exists; it covers every such control, those made later too, and ends with
// its lifetime.
class FormWheelGuard : public QObject {
 public:
  FormWheelGuard();
  ~FormWheelGuard() override;
  FormWheelGuard(const FormWheelGuard&) = delete;
  FormWheelGuard& operator=(const FormWheelGuard&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace pellworth
