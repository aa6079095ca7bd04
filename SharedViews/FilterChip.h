#pragma once

#include <QAbstractButton>
#include <QTimer>

#include <functional>

class QPainter;

namespace pellworth {

// How a chip looks, drawn in `bounds` (its whole size): the chip widgets and a strip of drawn
// chips (FilterChipStrip) draw alike. A colour chip is 24 × 24 points; a category chip is as
// wide as its name in `font` plus its margins.
void paintColorChip(QPainter& painter, const QRectF& bounds, const QString& hexCode, bool isTransparent,
                    bool isSelected);
QSize categoryChipSize(const QString& name, const QFont& font);
void paintCategoryChip(QPainter& painter, const QRectF& bounds, const QString& name, const QFont& font,
                       bool isSelected);
// The ring of the chip the keyboard is on, in the palette's highlight colour, inside `bounds`:
// round for a colour chip, a capsule for a category chip.
void paintChipFocusRing(QPainter& painter, const QRectF& bounds, bool round, const QColor& color);
// Whether a point hits the round colour chip or the capsule of a category chip in `bounds`.
bool colorChipHit(const QRect& bounds, const QPoint& point);
bool categoryChipHit(const QRect& bounds, const QPoint& point);

// Shared behaviour of the filter chips: a tap runs `action`; a press held for 0.3 s
// without moving more than 10 points runs `longPressAction` instead. The chip keeps no
// selection of its own: the host passes `isSelected`.
class FilterChipBase : public QAbstractButton {
  Q_OBJECT
 public:
  using Action = std::function<void()>;

  static constexpr int kLongPressMs = 300;
  static constexpr int kLongPressSlop = 10;

  void setSelected(bool isSelected);
  bool isSelected() const { return isChecked(); }
  // Drawn by a host that moves the keyboard among its chips (the chips take no focus themselves).
  void setFocusRingShown(bool shown);
  bool isFocusRingShown() const { return focusRingShown_; }

 protected:
  FilterChipBase(bool isSelected, Action action, Action longPressAction, QWidget* parent);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Selection changes only through setSelected.
  void nextCheckState() override {}

 private:
  void longPressTimedOut();

  Action action_;
  Action longPressAction_;
  QTimer longPressTimer_;
  QPoint pressPosition_;
  bool longPressed_ = false;
  bool focusRingShown_ = false;
};

// A colour as a 20-point swatch in a selection ring; 24 × 24 points in all.
class ColorFilterChip : public FilterChipBase {
  Q_OBJECT
 public:
  ColorFilterChip(const QString& hexCode, const QString& name, bool isTransparent, bool isSelected, Action action,
                  Action longPressAction = {}, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QString hexCode_;
  bool isTransparent_;
};

// A category name in a capsule.
class CategoryFilterChip : public FilterChipBase {
  Q_OBJECT
 public:
  CategoryFilterChip(const QString& name, bool isSelected, Action action, Action longPressAction = {},
                     QWidget* parent = nullptr);

  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  // Measured once: a strip lays out its chips again with every batch.
  QSize size_;
};

}  // namespace pellworth
