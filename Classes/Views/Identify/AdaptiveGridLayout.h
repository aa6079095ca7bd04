#pragma once

#include <QLayout>
#include <QList>

namespace pellworth {

// A grid with as many columns as fit at a minimum column width, the columns sharing the width
// that is left up to an optional maximum (columns at their maximum keep to the leading edge).
// An item that expands horizontally fills its cell; any other keeps its size hint, centred in
// the cell. Rows are as tall as their tallest item at the column width. With columns that fit
// their content, each column is first as wide as its widest item's size hint (at least the
// minimum) and the width left is shared: there are as many columns as fit so, and a long name
// takes room from a short one beside it instead of being cut.
class AdaptiveGridLayout : public QLayout {
 public:
  AdaptiveGridLayout(int minimumColumnWidth, int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
  ~AdaptiveGridLayout() override;

  // 0: columns as wide as the width allows.
  void setMaximumColumnWidth(int width);
  void setColumnsFitContent(bool fit);
  int columnCount(int width) const;
  int columnWidth(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in `rect` (only measuring when `apply` is false); answers the height used.
  int arrange(const QRect& rect, bool apply) const;
  // The widths of the columns that `items` take in `width`.
  QList<int> columnWidths(const QList<QLayoutItem*>& items, int width) const;

  int minimumColumnWidth_;
  int horizontalSpacing_;
  int verticalSpacing_;
  int maximumColumnWidth_ = 0;
  QList<QLayoutItem*> items_;
  bool columnsFitContent_ = false;
};

}  // namespace pellworth
