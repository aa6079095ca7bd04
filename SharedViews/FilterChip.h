#pragma once

#include <QAbstractButton>
#include <QTimer>

#include <functional>

namespace pellworth {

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
