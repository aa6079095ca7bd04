#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

namespace pellworth {

// Widgets in reading order on as many equal columns as the width holds (at most `maxColumns`),
// wrapping onto further rows: a narrow column never cuts them.
class ReflowGrid : public QWidget {
  Q_OBJECT

 public:
  explicit ReflowGrid(int maxColumns, int spacing, QWidget* parent = nullptr);

  void addWidget(QWidget* widget);
  int columnCount() const { return columns_; }

  // As narrow as its widest widget.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int cellWidth() const;
  void place(int columns);

  QGridLayout* grid_;
  QList<QWidget*> cells_;
  int maxColumns_;
  int columns_;
};

}  // namespace pellworth
