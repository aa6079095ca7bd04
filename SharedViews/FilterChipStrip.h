#pragma once

#include "DrawnCardsWidget.h"

#include <QList>
#include <QTimer>

class QPainter;

namespace pellworth {

// Where chips of `sizes` stand, `spacing` apart, in rows no wider than `width` (one row when
// `width` is 0 or less): a chip that does not fit its row starts the next one, and a chip wider
// than `width` has a row of its own. Each chip is centred in the height of its row.
QList<QRect> chipRects(const QList<QSize>& sizes, int width, int spacing);

// A strip of filter chips of one kind drawn by one widget, as ColorFilterChip and
// CategoryFilterChip draw themselves: a strip of a hundred chips costs one widget, and filling it
// lays out no window. A click runs `chipClicked`, a press held for 0.3 s without moving more than
// 10 points `chipLongPressed`; Tab and the arrow keys move the focus from chip to chip, and Space
// or Return on the focused chip clicks it. Screen readers meet each chip as a toggle button with
// its name and its selection. The strip keeps the chips in one row (its least width) unless it
// wraps them to its width; either way their block stands in the middle of the strip's height.
// Where its parent (a scrolling area's viewport) shows only part of the row, the chips fade out
// toward each side beyond which the row goes on, so that the cut reads as more to come.
class FilterChipStrip : public DrawnCardsWidget {
  Q_OBJECT

 public:
  enum class Kind { color, category };
  struct Chip {
    QString name;
    // Colour chips only.
    QString hexCode;
    bool isTransparent = false;
  };
  static constexpr int kSpacing = 4;
  // How far in from a cut side the chips fade.
  static constexpr int kFadeWidth = 28;

  explicit FilterChipStrip(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  // New chips, none selected.
  void setChips(const QList<Chip>& chips);
  const QList<Chip>& chips() const { return chips_; }
  // One mark per chip, in order.
  void setSelected(const QList<bool>& selected);
  bool isSelected(int index) const { return selected_.value(index); }
  void setWrapping(bool wrapping);

  int cardCount() const override { return int(chips_.size()); }
  QRect cardRect(int index) const override;
  int indexAt(const QPoint& point) const override;
  QString cardName(int index) const override { return chips_.value(index).name; }
  QString cardDescription(int) const override { return {}; }
  std::optional<bool> isCardChecked(int index) const override { return isSelected(index); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrapping_; }
  int heightForWidth(int width) const override;
  // The part of the strip its parent shows: all of it, unless a scrolling area cuts it.
  QRect shownRect() const;

 signals:
  void chipClicked(int index);
  void chipLongPressed(int index);
  // The chip that has the focus now stands in `rect`, which a scrolling host brings into view.
  void focusMoved(const QRect& rect);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // A chip toggles: the second press of a double-click toggles it back.
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A scrolling area moves the strip: the fading sides go with the part shown.
  void moveEvent(QMoveEvent* event) override;
  PictureSource pictureSource(int) const override { return {}; }
  QSizeF pictureBox(int) const override { return {}; }
  void activate(int index) override { emit chipClicked(index); }
  void focusedCardChanged() override;

 private:
  // The chips' places for the widget's size, their block in the middle of its height.
  const QList<QRect>& rects() const;
  QList<QRect> rectsFor(int width) const;
  void paintChips(QPainter& painter, const QRegion& region) const;
  // The chips in `fade`, fading out toward the side of the strip at `cutSide`'s x.
  void paintFaded(QPainter& painter, const QRect& fade, int cutSide) const;
  void longPressTimedOut();

  Kind kind_;
  QList<Chip> chips_;
  QList<QSize> sizes_;
  QList<bool> selected_;
  mutable QList<QRect> rects_;
  mutable std::optional<QSize> laidOutFor_;
  bool wrapping_ = false;
  int pressed_ = -1;
  QPoint pressPosition_;
  bool longPressed_ = false;
  QTimer longPressTimer_;
};

}  // namespace pellworth
