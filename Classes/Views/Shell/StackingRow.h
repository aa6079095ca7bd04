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
  // Asks its parent for the width of its widgets side by side even while they are stacked, so a
  // row laid out once in a narrow column goes back to one line when the column widens.
  void setPrefersOneLine(bool prefers);

  // As narrow as its widest widget.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit(int width);
  // The width of the widgets shown side by side.
  int rowWidth() const;

  QBoxLayout* box_;
  bool prefersOneLine_ = false;
};

}  // namespace pellworth
