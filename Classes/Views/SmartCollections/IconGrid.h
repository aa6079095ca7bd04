#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

namespace pellworth {

// The icon cells of a menu, walked as every grid's cells are (GridKeys): the keyboard is on the
// chosen cell as the menu opens, Return or Space picks the cell it is on as a click does, and Tab
// leaves the grid: it closes the menu and moves on from the button that opened it. A cell's own
// arrows and Tab would hand the keyboard to the menu, which has no other item to give it to.
class IconGrid : public QWidget {
 public:
  using QWidget::QWidget;

  void addCell(QToolButton* cell);
  void focusChosenCell();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void leave(bool forward);

  QList<QToolButton*> cells_;
};

}  // namespace pellworth
