#pragma once

#include <QColor>
#include <QList>

#include <utility>

class QLabel;
class QWidget;

namespace pellworth {

// The colours of a copy row's texts, capsules and badges on the list background and on the
// selection: captured once the row is built, swapped when its selection changes.
class RowSelectionColors {
 public:
  // Remembers the colour of every text of `row` (capsules draw their own).
  void capture(QWidget* row);
  void apply(QWidget* row, bool selected) const;

 private:
  QList<std::pair<QLabel*, QColor>> texts_;
};

}  // namespace pellworth
