#pragma once

#include <QWidget>

class QBoxLayout;

namespace pellworth {

// The least width a layout gives `widget`: its minimum width where it has one, else its minimum
// size hint's.
int leastWidth(const QWidget* widget);

// A row of widgets that puts them one above the other where it gets less width than their preferred
// widths side by side: a narrow column never cuts them.
class StackingRow : public QWidget {
  Q_OBJECT

 public:
  explicit StackingRow(QWidget* parent = nullptr);

  void addWidget(QWidget* widget, int stretch = 0);
  void addStretch(int stretch = 1);
  void setSpacing(int spacing);
  bool isStacked() const;

  // As narrow as its widest widget.
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit(int width);
  // The width of the widgets shown side by side.
  int rowWidth() const;

  QBoxLayout* box_;
};

}  // namespace pellworth
