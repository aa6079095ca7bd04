#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;

namespace pellworth {

// A grid of buttons walked as every grid is (GridKeys): the grid is one Tab stop, the button the
// keyboard was last on (the first at the start); the arrows, Home and End move the keyboard from
// button to button by where they lie in the window, and Space or Return clicks the one it is on.
// Tab leaves the grid. Owned by the first button.
class ButtonGridKeys : public QObject {
 public:
  explicit ButtonGridKeys(const QList<QAbstractButton*>& buttons);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void makeTabStop(int index);

  QList<QPointer<QAbstractButton>> buttons_;
  int tabStop_ = 0;
};

}  // namespace pellworth
