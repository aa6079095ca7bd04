#include "Views/Sets/SetTableCellDelegate.h"

#include "CachedShape.h"
#include "Concurrency/ServiceThreads.h"
#include "ConditionBadge.h"
#include "LaidOutTexts.h"
#include "PlatformAdjustments.h"
#include "Views/Sets/SetListSymbols.h"

#include <QApplication>
#include <QPainter>
#include <QtMath>

#include <utility>

namespace pellworth {

SetTableCellDelegate::SetTableCellDelegate(Marks marks, QObject* parent)
    : QStyledItemDelegate(parent), marks_(std::move(marks)) {}

namespace {

// A cell's ground (hover, selection, its own brush) without its text. A cell of plain text and no
// focus frame draws only the style's panel: the whole item lays out the check, icon and text
// rectangles first, much of a table's paint.
void drawCellGround(QPainter* painter, const QStyleOptionViewItem& cell, const QStyle* style) {
  constexpr auto kNotPlain = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
  if ((cell.features & kNotPlain) || cell.state.testFlag(QStyle::State_HasFocus) || !cell.text.isEmpty()) {
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
  } else {
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
  }
}

// Where a single line of `size` stands in `area` by the visual `alignment`.
QPointF alignedAt(const QRect& area, const QSizeF& size, Qt::Alignment alignment) {
  qreal x = area.left();
  if (alignment & Qt::AlignRight) x = area.right() + 1 - size.width();
  if (alignment & Qt::AlignHCenter) x = area.left() + (area.width() - size.width()) / 2;
  qreal y = area.top();
  if (alignment & Qt::AlignBottom) y = area.bottom() + 1 - size.height();
  if (alignment & Qt::AlignVCenter) y = area.top() + (area.height() - size.height()) / 2;
  return {std::max<qreal>(x, area.left()), y};
}

}  // namespace

bool SetTableCellDelegate::paintCondition(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  if (index.column() != marks_.conditionColumn) return false;
  const QString condition = index.data(marks_.conditionRole).toString();
  std::optional<OverallCondition> kind;
  if (condition == QStringLiteral("new")) kind = OverallCondition::new_;
  if (condition == QStringLiteral("used")) kind = OverallCondition::used;
  if (!kind) return false;
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  drawCellGround(painter, background, QApplication::style());
  const QFont font = textStyleFont(TextStyle::caption2, true);
  const QColor selectionText = option.palette.color(QPalette::HighlightedText);
  const qint64 palette = QApplication::palette().cacheKey();
  if (!badges_ || badges_->font != font || badges_->palette != palette ||
      badges_->selectionText != selectionText.rgba()) {
    badges_ = Badges{font, palette, selectionText.rgba(), {}, {}};
    for (const OverallCondition each : {OverallCondition::new_, OverallCondition::used}) {
      const int at = each == OverallCondition::new_ ? 0 : 1;
      badges_->sizes[at] = ConditionBadge::sizeFor(each, font);
      for (const int look : {0, 1})
        badges_->looks[at][look] = QStringLiteral("conditionBadge.%1.%2.%3.%4.%5")
                                       .arg(at)
                                       .arg(look)
                                       .arg(selectionText.rgba())
                                       .arg(palette)
                                       .arg(font.key());
    }
  }
  const int at = *kind == OverallCondition::new_ ? 0 : 1;
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QSize size = badges_->sizes[at];
  const QRectF box(option.rect.left() + 4, option.rect.center().y() - size.height() / 2.0, size.width(), size.height());
  // Every row repeats one of four badges: each is drawn once per look and copied.
  paintCachedShape(*painter, box, badges_->looks[at][selected ? 1 : 0], [&](QPainter& p, const QRectF& rect) {
    p.setFont(font);
    ConditionBadge::paint(p, rect, *kind,
                          selected ? ConditionBadge::Background::selection : ConditionBadge::Background::plain,
                          selectionText);
  });
  return true;
}

// A cell with a mark asks for the mark's room beside its text: a column sized to its content never
// elides the text for it.
QSize SetTableCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize hint = textSizeHint(option, index);
  if (marks_.trailingMark && marks_.trailingMark(index) != TrailingMark::none) hint.rwidth() += markSide() + 8;
  return hint;
}

// The style lays a cell's text out to measure it, the larger part of fitting a table's columns. One
// line of text measures as its laid-out size plus the style's margins, which one measured text
// gives; the cell is then drawn from that same layout. (A text in another script may be laid out in
// a taller fallback font.)
QSize SetTableCellDelegate::textSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  constexpr auto kNotPlain =
      QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText;
  if ((cell.features & kNotPlain) || !cell.features.testFlag(QStyleOptionViewItem::HasDisplay) || cell.text.isEmpty() ||
      cell.text.contains(QChar::LineSeparator) || index.data(Qt::SizeHintRole).isValid())
    return QStyledItemDelegate::sizeHint(option, index);
  const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  if (!measure_ || measure_->font != cell.font || measure_->style != style) {
    QStyleOptionViewItem sample = cell;
    sample.text = QStringLiteral("0");
    const QSize sampleHint = style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), cell.widget);
    const QSize sampleText = laidOutSize(sample.text, cell.font);
    measure_ = Measure{cell.font, style, sampleHint.width() - sampleText.width(),
                       sampleHint.height() - sampleText.height()};
  }
  return laidOutSize(cell.text, cell.font) + QSize(measure_->extraWidth, measure_->extraHeight);
}

QSize SetTableCellDelegate::laidOutSize(const QString& text, const QFont& font) {
  if (!isMainThread()) {
    const QFontMetricsF metrics(font);
    return {qCeil(metrics.horizontalAdvance(text)), qCeil(metrics.height())};
  }
  const QSizeF size = laidOutText(text, font).size();
  return {qCeil(size.width()), qCeil(size.height())};
}

int SetTableCellDelegate::markSide() { return QFontMetrics(textStyleFont(TextStyle::caption2)).height(); }

// One line of text as the style's item views draw it (colour group, margins, alignment, eliding),
// eliding once: the style lays a cell's text out three times (to measure, to elide, to draw) on every
// paint, the larger part of a table's paint. On the screen the text is drawn from its kept layout.
// Answers the width of the whole text, which a trailing mark follows.
int SetTableCellDelegate::drawCellText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text,
                                       const QRect& rect, const QStyle* style) const {
  if (text.isEmpty()) return 0;
  QPalette::ColorGroup group = cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !cell.state.testFlag(QStyle::State_Active)) group = QPalette::Inactive;
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
  const QRect area = rect.adjusted(margin, 0, -margin, 0);
  const Qt::Alignment alignment = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(cell.palette.color(
      group, cell.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
  if (drawsLaidOutTexts(*painter)) {
    const QFontMetricsF metrics(cell.font);
    const QStaticText laidOut = fittedText(text, cell.font, area.width(), cell.textElideMode);
    painter->drawStaticText(
        alignedAt(area, {laidOut.size().width(), metrics.ascent() + metrics.descent()}, alignment), laidOut);
  } else {
    painter->drawText(area, int(alignment) | Qt::TextSingleLine,
                      QFontMetrics(cell.font).elidedText(text, cell.textElideMode, area.width()));
  }
  painter->restore();
  return laidOutSize(text, cell.font).width();
}

void SetTableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  if (paintCondition(painter, option, index)) return;
  const TrailingMark mark = marks_.trailingMark ? marks_.trailingMark(index) : TrailingMark::none;
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  constexpr auto kNotPlain =
      QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText;
  const bool oneLine = !(cell.features & kNotPlain) && !cell.text.contains(QLatin1Char('\n'));
  if (mark == TrailingMark::none && !oneLine) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  const QString text = cell.text;
  cell.text.clear();
  drawCellGround(painter, cell, style);
  // The text keeps what the mark leaves of the cell, 4 points before it.
  const int side = mark == TrailingMark::none ? 0 : markSide();
  QStyleOptionViewItem textCell = cell;
  textCell.text = text;
  if (mark != TrailingMark::none) textCell.rect.setRight(option.rect.right() - side - 8);
  // Without a picture or a check box the text has the whole cell, as the style lays it out.
  const QRect textRect =
      oneLine ? textCell.rect : style->subElementRect(QStyle::SE_ItemViewItemText, &textCell, cell.widget);
  // Drawn on one line, as the style draws a cell's text.
  const QString line = oneLine ? text : QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const int textWidth = drawCellText(painter, cell, line, textRect, style) + 8;
  if (mark == TrailingMark::none) return;
  const int left = std::min(option.rect.left() + textWidth, option.rect.right() - side - 4);
  const QRectF box(left, option.rect.center().y() - side / 2.0, side, side);
  if (mark == TrailingMark::favoriteStar) {
    paintFilledStar(*painter, box, favoriteStarColor());
  } else {
    paintCheckmarkCircle(*painter, box, systemGreen());
  }
}

}  // namespace pellworth
