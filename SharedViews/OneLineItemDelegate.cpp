/*
 * Draws and measures cells that hold one line of text from kept layouts, so that the style need
 * not lay the text out again. To paint, a cell is filled in from the model and tested, its ground
 * is drawn without the words, and the words are then placed in the room left for them. A cell that
 * fails the test goes to the base delegate with its option as it came. Size hints add the style's
 * margins, remembered for one font and style, to the laid-out size.
 */
#include "OneLineItemDelegate.h"

#include "Concurrency/ServiceThreads.h"
#include "LaidOutTexts.h"

#include <QApplication>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace pellworth {

namespace {

// Where a single line of `size` stands in `area` by the visual `alignment`.
QPointF alignedAt(const QRect& area, const QSizeF& size, Qt::Alignment alignment) {
  qreal x = area.left();
  // QRect::right() is the last column inside, hence the 1: an area 100 wide from 10 has right()
  // 109, and a text 40 wide starts at 110 - 40 = 70.
  if (alignment & Qt::AlignRight) x = area.right() + 1 - size.width();
  if (alignment & Qt::AlignHCenter) x = area.left() + (area.width() - size.width()) / 2;
  qreal y = area.top();
  if (alignment & Qt::AlignBottom) y = area.bottom() + 1 - size.height();
  if (alignment & Qt::AlignVCenter) y = area.top() + (area.height() - size.height()) / 2;
  // A line wider than the area keeps its start in view: 120 centred in 100 from 10 comes to x = 0
  // and is moved back to 10.
  return {std::max<qreal>(x, area.left()), y};
}

}  // namespace

bool OneLineItemDelegate::isOneLine(const QStyleOptionViewItem& cell) {
  if (cell.state.testFlag(QStyle::State_Selected) && !cell.showDecorationSelected) return false;
  constexpr auto kNotPlain = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText;
  const bool pictureBeside =
      cell.decorationPosition == QStyleOptionViewItem::Left || cell.decorationPosition == QStyleOptionViewItem::Right;
  return cell.features.testFlag(QStyleOptionViewItem::HasDisplay) && !(cell.features & kNotPlain) &&
         !cell.state.testFlag(QStyle::State_Editing) &&
         (pictureBeside || !cell.features.testFlag(QStyleOptionViewItem::HasDecoration)) &&
         !cell.text.contains(QLatin1Char('\n')) && !cell.text.contains(QChar::LineSeparator);
}

QRect OneLineItemDelegate::textRoom(const QStyleOptionViewItem& cell, const QStyle* style) {
  if (!cell.features.testFlag(QStyleOptionViewItem::HasDecoration)) return cell.rect;
  QStyleOptionViewItem room = cell;
  room.text.clear();
  room.features &= ~QStyleOptionViewItem::HasDisplay;
  room.showDecorationSelected = true;  // the text's whole room, not the width of its words
  return style->subElementRect(QStyle::SE_ItemViewItemText, &room, cell.widget);
}

void OneLineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  if (!isOneLine(cell)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  // Taken out before the ground is drawn: with its words still in the cell, drawCellGround would
  // have the style draw the whole item, text included, and drawCellText would draw it a second
  // time.
  const QString text = cell.text;
  cell.text.clear();
  drawCellGround(painter, cell, style);
  drawCellText(painter, cell, text, textRoom(cell, style), style);
}

// The style lays a cell's text out to measure it, the larger part of fitting a table's columns. One
// line of text measures as its laid-out size plus the style's margins, which one measured text
// gives; the cell is then drawn from that same layout. (A text in another script may be laid out in
// a taller fallback font.)
QSize OneLineItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  constexpr auto kNotPlain =
      QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText;
  // Narrower than isOneLine: a cell with a picture is measured by the style, though paint may draw
  // it here. A size the model gives under SizeHintRole is left to the base delegate, which answers
  // with it.
  if ((cell.features & kNotPlain) || !cell.features.testFlag(QStyleOptionViewItem::HasDisplay) || cell.text.isEmpty() ||
      cell.text.contains(QChar::LineSeparator) || index.data(Qt::SizeHintRole).isValid())
    return QStyledItemDelegate::sizeHint(option, index);
  const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  // Only the last font and style are remembered, so a change of either measures the sample again.
  // If the style gives "0" 14 by 21 and its layout is 8 by 17, the extras are 6 and 4, and a text
  // of 50 by 17 hints 56 by 21.
  if (!measure_ || measure_->font != cell.font || measure_->style != style) {
    QStyleOptionViewItem sample = cell;
    sample.text = QStringLiteral("0");
    const QSize sampleHint = style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), cell.widget);
    const QSize sampleText = laidOutSize(sample.text, cell.font);
    measure_ =
        Measure{cell.font, style, sampleHint.width() - sampleText.width(), sampleHint.height() - sampleText.height()};
  }
  return laidOutSize(cell.text, cell.font) + QSize(measure_->extraWidth, measure_->extraHeight);
}

// A cell of plain text and no focus frame draws only the style's panel: the whole item lays out the
// check, icon and text rectangles first, much of a table's paint.
void OneLineItemDelegate::drawCellGround(QPainter* painter, const QStyleOptionViewItem& cell, const QStyle* style) {
  constexpr auto kNotPlain = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
  if ((cell.features & kNotPlain) || cell.state.testFlag(QStyle::State_HasFocus) || !cell.text.isEmpty()) {
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
  } else {
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
  }
}

int OneLineItemDelegate::drawCellText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text,
                                      const QRect& rect, const QStyle* style) {
  if (text.isEmpty()) return 0;
  QPalette::ColorGroup group = cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !cell.state.testFlag(QStyle::State_Active)) group = QPalette::Inactive;
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
  const QRect area = rect.adjusted(margin, 0, -margin, 0);
  // Left and right are settled for the cell's direction here, so alignedAt can test the flags as
  // they stand and drawText does not swap them again.
  const Qt::Alignment alignment = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(cell.palette.color(
      group, cell.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
  if (drawsLaidOutTexts(*painter)) {
    const QFontMetricsF metrics(cell.font);
    const QStaticText laidOut = fittedText(text, cell.font, area.width(), cell.textElideMode, cell.direction);
    painter->drawStaticText(alignedAt(area, {laidOut.size().width(), metrics.ascent() + metrics.descent()}, alignment),
                            laidOut);
  } else {
    painter->drawText(area, int(alignment) | Qt::TextSingleLine,
                      QFontMetrics(cell.font).elidedText(text, cell.textElideMode, area.width()));
  }
  painter->restore();
  // The width before any cut, even when an elided text was drawn.
  return laidOutSize(text, cell.font).width();
}

QSize OneLineItemDelegate::laidOutSize(const QString& text, const QFont& font) {
  if (!isMainThread()) {
    const QFontMetricsF metrics(font);
    return {qCeil(metrics.horizontalAdvance(text)), qCeil(metrics.height())};
  }
  // Rounded up, as a width of 40.2 cut down to 40 would make fittedText elide a text in the very
  // room measured for it.
  const QSizeF size = laidOutText(text, font).size();
  return {qCeil(size.width()), qCeil(size.height())};
}

}  // namespace pellworth
