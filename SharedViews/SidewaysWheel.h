#pragma once

#include <QObject>

class QAbstractScrollArea;

namespace pellworth {

// How a row that scrolls only sideways takes the wheel, the same for every such row: a sideways
// wheel, or Shift with the ordinary wheel, scrolls the row; the ordinary wheel scrolls the page
// around it, and the row itself where nothing around it scrolls up and down (a fixed filter bar),
// so the wheel is never dead over a row. A turn the row cannot use (at its end, or a row that
// fits) goes on to the widgets around it.
class SidewaysWheel : public QObject {
 public:
  // Watches the wheel over `row`'s viewport for as long as `row` lives.
  static void install(QAbstractScrollArea* row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit SidewaysWheel(QAbstractScrollArea* row);

  QAbstractScrollArea* row_;
};

}  // namespace pellworth
