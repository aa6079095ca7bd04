/*
 * Lays out and paints a row or wrapped block of chips that have no widgets of their own, and
 * handles the mouse over them. setChips measures each chip once into sizes_, and rects() turns
 * those sizes into places, which it keeps until the widget's size changes or laidOutFor_ is reset.
 * Painting, hit testing and the focus ring read that one list, so they agree on where a chip
 * stands. A left press records its chip and starts the timer; the timer may then report a long
 * press, which keeps the release from reporting a click.
 */
#include "FilterChipStrip.h"

#include "FilterChip.h"
#include "PlatformAdjustments.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace pellworth {

QList<QRect> chipRects(const QList<QSize>& sizes, int width, int spacing) {
  QList<QRect> rects;
  rects.reserve(sizes.size());
  int rowTop = 0;
  int rowStart = 0;  // the row's first chip
  int rowHeight = 0;
  int left = 0;
  // Each chip of a finished row stands in the middle of the row's height.
  const auto endRow = [&](int end) {
    // Chips are appended at top 0 because the row's height is known only once its last chip is in.
    // A chip 16 high in a row 24 high moves down by (24 - 16) / 2 = 4.
    for (int i = rowStart; i < end; ++i) rects[i].moveTop(rowTop + (rowHeight - rects[i].height()) / 2);
    rowTop += rowHeight + spacing;
    rowStart = end;
    rowHeight = 0;
    left = 0;
  };
  for (int i = 0; i < sizes.size(); ++i) {
    const QSize size = sizes[i];
    // Widths 50, 40 and 30 with spacing 4 in a width of 100: the second chip ends at 54 + 40 = 94
    // and fits, the third would end at 98 + 30 = 128 and starts a new row. The test against
    // rowStart keeps a chip wider than the whole width from ending a row that is still empty.
    if (width > 0 && i > rowStart && left + size.width() > width) endRow(i);
    rects.append(QRect(QPoint(left, 0), size));
    left += size.width() + spacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  // No further chip ends the last row, so it is ended here; otherwise its chips would stay at top
  // 0.
  endRow(int(sizes.size()));
  return rects;
}

FilterChipStrip::FilterChipStrip(Kind kind, QWidget* parent) : DrawnCardsWidget(parent), kind_(kind) {
  // Tab reaches the chips; a click leaves the focus where it was, as the chip widgets do.
  setFocusPolicy(Qt::TabFocus);
  // Set before any chips come, since setChips measures the category names with font().
  setFont(textStyleFont(TextStyle::caption));
  longPressTimer_.setSingleShot(true);
  longPressTimer_.setInterval(FilterChipBase::kLongPressMs);
  connect(&longPressTimer_, &QTimer::timeout, this, &FilterChipStrip::longPressTimedOut);
}

void FilterChipStrip::setChips(const QList<Chip>& chips) {
  chips_ = chips;
  // selected_ and sizes_ keep one entry per chip: painting and setSelected index them without a
  // check of their own.
  selected_ = QList<bool>(chips_.size(), false);
  sizes_.clear();
  sizes_.reserve(chips_.size());
  for (const Chip& chip : chips_)
    sizes_.append(kind_ == Kind::color ? QSize(24, 24) : categoryChipSize(chip.name, font()));
  // A press under way names a chip of the old list; once forgotten, its release clicks nothing in
  // the new one.
  pressed_ = -1;
  longPressTimer_.stop();
  // The widget may keep its size while its chips change, so comparing sizes alone would leave the
  // old places in use.
  laidOutFor_.reset();
  resetCards(hasFocus() && !chips_.isEmpty() ? 0 : -1);
  updateGeometry();
  update();
  if (QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
  }
}

void FilterChipStrip::setSelected(const QList<bool>& selected) {
  for (int i = 0; i < chips_.size(); ++i) {
    // A list shorter than the chips reads as false past its end, so chips without a mark are
    // deselected; surplus marks are ignored.
    const bool on = selected.value(i);
    if (on == selected_[i]) continue;
    selected_[i] = on;
    update(cardRect(i));
    if (QAccessible::isActive()) {
      QAccessible::State changed;
      changed.checked = true;
      QAccessibleStateChangeEvent event(QAccessible::queryAccessibleInterface(this)->child(i), changed);
      QAccessible::updateAccessibility(&event);
    }
  }
}

void FilterChipStrip::setWrapping(bool wrapping) {
  if (wrapping == wrapping_) return;
  wrapping_ = wrapping;
  laidOutFor_.reset();
  updateGeometry();
  update();
}

QList<QRect> FilterChipStrip::rectsFor(int width) const { return chipRects(sizes_, wrapping_ ? width : 0, kSpacing); }

// Works out the places on first use after a change and keeps them in mutable members, so const
// callers share one layout. The reference holds only until the next layout.
const QList<QRect>& FilterChipStrip::rects() const {
  // A hidden widget is resized without a resize event: the size it has now is the one to fill.
  if (laidOutFor_ == size()) return rects_;
  laidOutFor_ = size();
  rects_ = rectsFor(width());
  const int used = rects_.isEmpty() ? 0 : rects_.last().bottom() + 1;
  // Spare height is split evenly: a block 24 high in a strip 40 high starts at 8. A strip lower
  // than its block starts at 0, so the first row is not pushed out at the top.
  const int top = std::max(0, (height() - used) / 2);
  if (top > 0) {
    for (QRect& rect : rects_) rect.translate(0, top);
  }
  return rects_;
}

// The size of all chips in one row even when wrapping is on, so a layout with enough room need not
// wrap them.
QSize FilterChipStrip::sizeHint() const {
  QRect bounds;
  for (const QRect& rect : chipRects(sizes_, 0, kSpacing)) bounds |= rect;
  return bounds.size();
}

// Wrapped, the strip can be as narrow as its widest chip.
QSize FilterChipStrip::minimumSizeHint() const {
  if (!wrapping_) return sizeHint();
  int widest = 0;
  for (const QSize& size : sizes_) widest = std::max(widest, size.width());
  return {widest, heightForWidth(widest)};
}

int FilterChipStrip::heightForWidth(int width) const {
  // Laid out apart from rects(), so that a layout trying several widths does not disturb the
  // places kept for the real size.
  const QList<QRect> rects = rectsFor(width);
  return rects.isEmpty() ? 0 : rects.last().bottom() + 1;
}

// An index out of range gives a null rectangle.
QRect FilterChipStrip::cardRect(int index) const { return rects().value(index); }

int FilterChipStrip::indexAt(const QPoint& point) const {
  const QList<QRect>& chips = rects();
  for (int i = 0; i < chips.size(); ++i) {
    if (!chips[i].contains(point)) continue;
    // The rectangle only picks the candidate; the hit test for the kind decides. On a miss the
    // search can stop, as the chips' rectangles do not overlap.
    const bool hit = kind_ == Kind::color ? colorChipHit(chips[i], point) : categoryChipHit(chips[i], point);
    return hit ? i : -1;
  }
  return -1;
}

QRect FilterChipStrip::shownRect() const {
  const QWidget* parent = parentWidget();
  // The parent's rectangle is moved into the strip's coordinates: a strip 500 wide at x = -120 in
  // a parent 300 wide shows 120 to 419.
  return parent ? rect() & parent->rect().translated(-pos()) : rect();
}

void FilterChipStrip::paintChips(QPainter& painter, const QRegion& region) const {
  const QList<QRect>& chips = rects();
  for (int i = 0; i < chips.size(); ++i) {
    const QRect chip = chips[i];
    if (!region.intersects(chip)) continue;
    if (kind_ == Kind::color)
      paintColorChip(painter, QRectF(chip), chips_[i].hexCode, chips_[i].isTransparent, selected_[i]);
    else
      paintCategoryChip(painter, QRectF(chip), chips_[i].name, font(), selected_[i]);
  }
}

// Drawn apart and faded through their own transparency, the chips show the page behind them,
// whatever it paints.
void FilterChipStrip::paintFaded(QPainter& painter, const QRect& fade, int cutSide) const {
  const qreal ratio = devicePixelRatioF();
  // The image is made in device pixels, so a fade 28 points wide takes 56 pixels at a ratio of 2
  // and stays sharp; with the ratio set on it, painting goes on in points.
  QImage image((QSizeF(fade.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter faded(&image);
  // Lets paintChips use the strip's own coordinates although the image covers only the fade.
  faded.translate(-fade.topLeft());
  paintChips(faded, QRegion(fade));
  // From here on painting adds no colour: it multiplies what is already drawn by the ramp's
  // opacity, none at the cut side and full at the inner side.
  faded.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  QLinearGradient ramp(cutSide, 0, cutSide == fade.left() ? fade.right() + 1 : fade.left(), 0);
  ramp.setColorAt(0, Qt::transparent);
  ramp.setColorAt(1, Qt::black);
  faded.fillRect(fade, ramp);
  faded.end();
  painter.drawImage(fade.topLeft(), image);
}

void FilterChipStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect shown = shownRect();
  // What is left to paint directly. Each fade is taken out of it, or the chips at full strength
  // would lie under their faded copies.
  QRegion plain = event->region();
  if (shown.left() > 0) {
    const QRect fade(shown.left(), 0, kFadeWidth, height());
    if (event->region().intersects(fade)) paintFaded(painter, fade, fade.left());
    plain -= fade;
  }
  if (shown.right() < width() - 1) {
    const QRect fade(shown.right() + 1 - kFadeWidth, 0, kFadeWidth, height());
    if (event->region().intersects(fade)) paintFaded(painter, fade, fade.right() + 1);
    plain -= fade;
  }
  // A chip may reach across the edge of a fade, and paintChips draws it whole; the clip keeps it
  // out of the faded part.
  painter.setClipRegion(plain);
  paintChips(painter, plain);
  // The focus ring is drawn unclipped, so it shows in full on a chip that lies in a fade.
  painter.setClipping(false);
  const QList<QRect>& chips = rects();
  const int focused = focusedCard();
  if (hasFocus() && focused >= 0 && focused < chips.size()) {
    // The focus ring follows the chip's own shape, inside its bounds.
    paintChipFocusRing(painter, QRectF(chips[focused]), kind_ == Kind::color, palette().color(QPalette::Highlight));
  }
}

void FilterChipStrip::moveEvent(QMoveEvent* event) {
  update();
  DrawnCardsWidget::moveEvent(event);
}

bool FilterChipStrip::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // A colour chip's tooltip is its name; a category chip shows its name already.
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = indexAt(help->pos());
    if (kind_ == Kind::color && index >= 0) {
      // Given the chip's rectangle, Qt hides the tooltip once the pointer leaves that chip.
      QToolTip::showText(help->globalPos(), chips_[index].name, this, cardRect(index));
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return DrawnCardsWidget::event(event);
}

void FilterChipStrip::mousePressEvent(QMouseEvent* event) {
  const int index = indexAt(event->position().toPoint());
  // Other buttons and presses beside the chips go to QWidget, which ignores them, so they pass on
  // to the parent.
  if (event->button() != Qt::LeftButton || index < 0) return QWidget::mousePressEvent(event);
  pressed_ = index;
  pressPosition_ = event->position().toPoint();
  longPressed_ = false;
  longPressTimer_.start();
}

void FilterChipStrip::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A press that moves too far, or off its chip, is no long press.
  if ((point - pressPosition_).manhattanLength() > FilterChipBase::kLongPressSlop || indexAt(point) != pressed_)
    longPressTimer_.stop();
  QWidget::mouseMoveEvent(event);
}

void FilterChipStrip::mouseReleaseEvent(QMouseEvent* event) {
  longPressTimer_.stop();
  // Cleared before any signal goes out, so a receiver that calls setChips finds no press left
  // over.
  const int index = std::exchange(pressed_, -1);
  // A long press does not also count as a click.
  if (index < 0 || std::exchange(longPressed_, false)) return QWidget::mouseReleaseEvent(event);
  // Releasing away from the pressed chip clicks nothing, which lets the user back out of a press.
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()) == index) emit chipClicked(index);
}

void FilterChipStrip::longPressTimedOut() {
  // With nobody to take a long press, a held press is an ordinary click.
  if (pressed_ < 0 || !isSignalConnected(QMetaMethod::fromSignal(&FilterChipStrip::chipLongPressed))) return;
  // Set before the signal, so that a release arriving while the receiver still runs, as in a
  // dialog's event loop, is not a click.
  longPressed_ = true;
  emit chipLongPressed(pressed_);
}

void FilterChipStrip::focusedCardChanged() {
  const int focused = focusedCard();
  if (focused >= 0 && focused < chips_.size()) emit focusMoved(cardRect(focused));
}

}  // namespace pellworth
