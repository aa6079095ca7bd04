#include "FilterChip.h"

#include "ColorSwatch.h"
#include "LaidOutTexts.h"
#include "PlatformAdjustments.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pellworth {

FilterChipBase::FilterChipBase(bool isSelected, Action action, Action longPressAction, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)), longPressAction_(std::move(longPressAction)) {
  setCheckable(true);
  setChecked(isSelected);
  setFocusPolicy(Qt::NoFocus);
  longPressTimer_.setSingleShot(true);
  longPressTimer_.setInterval(kLongPressMs);
  connect(&longPressTimer_, &QTimer::timeout, this, &FilterChipBase::longPressTimedOut);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_();
  });
}

void FilterChipBase::setSelected(bool isSelected) {
  setChecked(isSelected);
  update();
}

void FilterChipBase::mousePressEvent(QMouseEvent* event) {
  longPressed_ = false;
  pressPosition_ = event->position().toPoint();
  if (event->button() == Qt::LeftButton && hitButton(pressPosition_)) longPressTimer_.start();
  QAbstractButton::mousePressEvent(event);
}

void FilterChipBase::mouseMoveEvent(QMouseEvent* event) {
  if ((event->position().toPoint() - pressPosition_).manhattanLength() > kLongPressSlop) longPressTimer_.stop();
  QAbstractButton::mouseMoveEvent(event);
}

void FilterChipBase::mouseReleaseEvent(QMouseEvent* event) {
  longPressTimer_.stop();
  if (longPressed_) {
    // The press was a long press: it does not also count as a tap.
    longPressed_ = false;
    setDown(false);
    event->accept();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void FilterChipBase::longPressTimedOut() {
  if (!isDown() || !longPressAction_) return;
  longPressed_ = true;
  longPressAction_();
}

ColorFilterChip::ColorFilterChip(const QString& hexCode, const QString& name, bool isTransparent, bool isSelected,
                                 Action action, Action longPressAction, QWidget* parent)
    : FilterChipBase(isSelected, std::move(action), std::move(longPressAction), parent),
      hexCode_(hexCode),
      isTransparent_(isTransparent) {
  setFixedSize(sizeHint());
  setToolTip(name);
  setAccessibleName(name);
  setText(name);
}

void ColorFilterChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF swatch(2, 2, 20, 20);
  paintColorSwatch(painter, swatch, hexCode_, isTransparent_, false);
  // The ring is always drawn, clear when unselected, so selecting never moves anything.
  const qreal ring = 2.5;
  painter.setPen(
      QPen(isSelected() ? accentColor() : QColor(Qt::transparent), ring, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(swatch.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
}

bool ColorFilterChip::hitButton(const QPoint& pos) const {
  QPainterPath circle;
  circle.addEllipse(QRectF(rect()));
  return circle.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

CategoryFilterChip::CategoryFilterChip(const QString& name, bool isSelected, Action action, Action longPressAction,
                                       QWidget* parent)
    : FilterChipBase(isSelected, std::move(action), std::move(longPressAction), parent) {
  setText(name);
  setFont(textStyleFont(TextStyle::caption));
  // The kept layout gives the width: measuring the name again would lay it out a second time.
  size_ = {qRound(laidOutText(name, font()).size().width()) + 16, QFontMetrics(font()).height() + 6};
  setFixedSize(size_);
}

void CategoryFilterChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  const qreal radius = bounds.height() / 2;
  QColor fill = isSelected() ? accentColor() : secondaryForeground();
  fill.setAlphaF(isSelected() ? 0.2f : 0.1f);
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, radius, radius);
  painter.fillPath(capsule, fill);
  painter.setPen(isSelected() ? accentColor() : primaryForeground());
  const QStaticText label = laidOutText(text(), font());
  painter.drawStaticText(bounds.center() - QPointF(label.size().width() / 2, label.size().height() / 2), label);
  painter.setPen(QPen(isSelected() ? accentColor() : QColor(Qt::transparent), 1));
  painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

bool CategoryFilterChip::hitButton(const QPoint& pos) const {
  const qreal radius = height() / 2.0;
  QPainterPath capsule;
  capsule.addRoundedRect(QRectF(rect()), radius, radius);
  return capsule.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

}  // namespace pellworth
