#pragma once

#include <QLayout>
#include <QList>

namespace pellworth {

// A grid with as many columns as fit at a minimum column width, the columns sharing the width
// that is left up to an optional maximum (columns at their maximum keep to the leading edge).
// An item that expands horizontally fills its cell; any other keeps its size hint, centred in
// the cell. Rows are as tall as their tallest item at the column width.
class AdaptiveGridLayout : public QLayout {
 public:
  AdaptiveGridLayout(int minimumColumnWidth, int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
  ~AdaptiveGridLayout() override;

  // 0: columns as wide as the width allows.
  void setMaximumColumnWidth(int width);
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

  int minimumColumnWidth_;
  int horizontalSpacing_;
  int verticalSpacing_;
  int maximumColumnWidth_ = 0;
  QList<QLayoutItem*> items_;
};

}  // namespace pellworth
