#pragma once

#include <QList>
#include <QObject>

class QTableView;

namespace pellworth {

// How every table sizes its columns: each as wide as its header and the rows in view (a fixed
// one keeps its width), measured again when rows or their data change, when the table shows and
// when it is resized (once per event-loop turn, and at the latest before the rows are painted),
// and when rows scrolled into view hold more than a column that does not elide shows.
// Where the table has not the room only the columns of names narrow, toward their minimums; where
// even that is not enough, the columns that give way are hidden, the last first. What room is left
// goes to the first name (the last column in a table without one). Once the user sizes a column, all show and the table
// scrolls sideways. Made right after its table, whose header it replaces; it lives as the table's child.
class FittedColumns final : public QObject {
  Q_OBJECT

 public:
  struct Column {
    int minimum = 0;
    int ideal = 0;
    bool fixed = false;
    // Holds long names: narrows below its content, down to its minimum, where the table has not
    // the room; every other column keeps the width of its content.
    bool elides = false;
    // Hidden while the columns before it, the names at their minimums, leave it no room; the
    // last such column goes first.
    bool givesWay = false;
  };

  FittedColumns(QTableView* table, QList<Column> columns);

  // The columns of `table`, or null where they are not fitted.
  static const FittedColumns* of(const QTableView* table);

  const QList<Column>& columns() const { return columns_; }
  // The width the header and the rows in view need in `section`.
  int contentWidth(int section) const;
  bool resizedByUser() const { return resizedByUser_; }
  QTableView* table() const { return table_; }
  // The table's width at which every column has the width of its content (a fixed one its own),
  // as last fitted; 0 before the first fit.
  int neededWidth() const { return neededWidth_; }
  // While held (as the user searches), the columns keep the content widths they last measured, and
  // the table the width it needs, whatever rows come and go, except that a column that does not
  // elide grows to hold a wider content; the table's own resizes still fit them. Let go, they are
  // measured again.
  void setWidthsHeld(bool held);
  bool widthsHeld() const { return held_; }

 signals:
  // The width the table needs changed, or the table showed or hid.
  void neededWidthChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyColumnWidths(int firstSection);
  void requestFit();
  void requestCutCheck();
  void fitPendingColumns();
  void fitColumns();
  void keepMinimumWidth(int section, int oldSize, int newSize);
  void noteNeededWidth(int width);

  QTableView* table_;
  QList<Column> columns_;
  bool sizingColumns_ = false;
  bool resizedByUser_ = false;
  bool fitPending_ = false;
  bool painted_ = false;  // since the table last showed
  bool held_ = false;
  bool cutCheckPending_ = false;
  QList<int> measured_;  // each column's content width at the last fit
  int neededWidth_ = 0;
};

}  // namespace pellworth
