#pragma once

#include <QPushButton>

namespace pellworth {

// A push button whose text wraps onto more lines where its column is narrower than the text on one
// line: a long button never widens the page it stands on past its column. It asks for the text's
// width on one line and takes down to that of its longest word.
class WrappingButton : public QPushButton {
  Q_OBJECT

 public:
  explicit WrappingButton(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // Where the text's lines are drawn, the icon standing just before them.
  QRect textRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The button's size around `text` laid out in `textWidth`, with its icon beside it.
  QSize sizeAround(int textWidth, int textHeight) const;
  // The icon's room beside the text, none without an icon.
  int iconRoom() const;
  // The room the bevel and the icon leave the text in a button `width` wide.
  int textWidthIn(int width) const;
  // The least width of a button whose text has `textWidth` beside its icon.
  int widthHolding(int textWidth) const;
};

}  // namespace pellworth
