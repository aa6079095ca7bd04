/*
 * Draws filter chips and tells a tap from a long press. A press inside the chip's shape starts a
 * timer; if it runs out first, the long-press action runs and the release is swallowed, otherwise
 * the release goes to QAbstractButton, whose clicked signal runs the tap action. The two chip
 * classes add a shape and a look, both taken from the free functions below, which need no widget
 * and restore the painter's state.
 */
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

void FilterChipBase::setFocusRingShown(bool shown) {
  if (focusRingShown_ == shown) return;
  focusRingShown_ = shown;
  update();
}

void FilterChipBase::mousePressEvent(QMouseEvent* event) {
  longPressed_ = false;
  pressPosition_ = event->position().toPoint();
  if (event->button() == Qt::LeftButton && hitButton(pressPosition_)) longPressTimer_.start();
  QAbstractButton::mousePressEvent(event);
}

void FilterChipBase::mouseMoveEvent(QMouseEvent* event) {
  // The distance is the sum of both directions: 5 across and 5 down (10) keeps the timer, 6 and 5
  // (11) stops it. The press can still end as a tap.
  if ((event->position().toPoint() - pressPosition_).manhattanLength() > kLongPressSlop) longPressTimer_.stop();
  QAbstractButton::mouseMoveEvent(event);
}

void FilterChipBase::mouseReleaseEvent(QMouseEvent* event) {
  longPressTimer_.stop();
  if (longPressed_) {
    // The press was a long press: it does not also count as a tap.
    longPressed_ = false;
    // QAbstractButton's release handler, which would lift the button and emit clicked, is skipped,
    // so the chip is lifted here.
    setDown(false);
    event->accept();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void FilterChipBase::longPressTimedOut() {
  // A pointer that slid off the shape has lifted the button, so nothing runs. Without a long-press
  // action longPressed_ stays false, and a long hold still counts as a tap.
  if (!isDown() || !longPressAction_) return;
  // Set before the action runs, so that a release handled during it, say while it shows a menu, is
  // already swallowed.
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
  paintColorChip(painter, QRectF(rect()), hexCode_, isTransparent_, isSelected());
  if (isFocusRingShown()) paintChipFocusRing(painter, QRectF(rect()), true, palette().color(QPalette::Highlight));
}

bool ColorFilterChip::hitButton(const QPoint& pos) const { return colorChipHit(rect(), pos); }

CategoryFilterChip::CategoryFilterChip(const QString& name, bool isSelected, Action action, Action longPressAction,
                                       QWidget* parent)
    : FilterChipBase(isSelected, std::move(action), std::move(longPressAction), parent) {
  setText(name);
  setFont(textStyleFont(TextStyle::caption));
  // Measured after setFont, since font() has to be the one the name is drawn in.
  size_ = categoryChipSize(name, font());
  setFixedSize(size_);
}

void CategoryFilterChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCategoryChip(painter, QRectF(rect()), text(), font(), isSelected());
  if (isFocusRingShown()) paintChipFocusRing(painter, QRectF(rect()), false, palette().color(QPalette::Highlight));
}

bool CategoryFilterChip::hitButton(const QPoint& pos) const { return categoryChipHit(rect(), pos); }

void paintColorChip(QPainter& painter, const QRectF& bounds, const QString& hexCode, bool isTransparent,
                    bool isSelected) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF swatch(bounds.topLeft() + QPointF(2, 2), QSizeF(20, 20));
  paintColorSwatch(painter, swatch, hexCode, isTransparent, false);
  // The ring is always drawn, clear when unselected, so selecting never moves anything.
  const qreal ring = 2.5;
  painter.setPen(
      QPen(isSelected ? accentColor() : QColor(Qt::transparent), ring, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  // The pen straddles its line, so the ellipse moves in by half its width: in a 24-point chip the
  // swatch spans 2 to 22 and the ring covers 2 to 4.5 at the left edge.
  painter.drawEllipse(swatch.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
  painter.restore();
}

// A name 41.6 wide in a font 12 high gives 42 + 16 = 58 by 12 + 6 = 18, leaving 8 at each side and
// 3 above and below.
QSize categoryChipSize(const QString& name, const QFont& font) {
  // The kept layout gives the width: measuring the name again would lay it out a second time.
  return {qRound(laidOutText(name, font).size().width()) + 16, QFontMetrics(font).height() + 6};
}

void paintCategoryChip(QPainter& painter, const QRectF& bounds, const QString& name, const QFont& font,
                       bool isSelected) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font);
  const qreal radius = bounds.height() / 2;
  QColor fill = isSelected ? accentColor() : secondaryForeground();
  fill.setAlphaF(isSelected ? 0.2f : 0.1f);
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, radius, radius);
  painter.fillPath(capsule, fill);
  painter.setPen(isSelected ? accentColor() : primaryForeground());
  const QStaticText label = laidOutText(name, font);
  // drawStaticText takes the top left corner, hence half the label's size off the centre.
  painter.drawStaticText(bounds.center() - QPointF(label.size().width() / 2, label.size().height() / 2), label);
  painter.setPen(QPen(isSelected ? accentColor() : QColor(Qt::transparent), 1));
  // Moved in by half the 1-point pen to stay inside the bounds; the radius shrinks as much, so
  // outline and fill keep the same curve.
  painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
  painter.restore();
}

void paintChipFocusRing(QPainter& painter, const QRectF& bounds, bool round, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 1.5));
  painter.setBrush(Qt::NoBrush);
  // The stroke covers the outer 1.5 points, within the 2-point margin round a colour chip's
  // swatch, so it does not touch the selection ring.
  const QRectF ring = bounds.adjusted(0.75, 0.75, -0.75, -0.75);
  if (round)
    painter.drawEllipse(ring);
  else
    painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
  painter.restore();
}

bool colorChipHit(const QRect& bounds, const QPoint& point) {
  QPainterPath circle;
  circle.addEllipse(QRectF(bounds));
  // Tests the middle of the pixel, not its corner. In a 24-point chip (0, 0) misses and (4, 4)
  // hits; the margin round the swatch counts as part of the chip.
  return circle.contains(QPointF(point) + QPointF(0.5, 0.5));
}

bool categoryChipHit(const QRect& bounds, const QPoint& point) {
  // Divided by 2.0 to keep the half of an odd height: 19 gives 9.5, as in the painted capsule.
  const qreal radius = bounds.height() / 2.0;
  QPainterPath capsule;
  capsule.addRoundedRect(QRectF(bounds), radius, radius);
  return capsule.contains(QPointF(point) + QPointF(0.5, 0.5));
}

}  // namespace pellworth
