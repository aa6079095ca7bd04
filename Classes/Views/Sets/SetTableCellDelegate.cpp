/*
 * Draws table cells that show more than plain text: a condition badge in one configured column, or
 * a small star or checkmark after the text. Painting tries the badge first, then asks the marks
 * callback about the cell, and hands cells with neither to the base one-line delegate. Size hints
 * and painting share one mark size, so the room a column reserves matches what is drawn. Badge
 * sizes and cache keys are kept between paints and rebuilt when the look changes.
 */
#include "Views/Sets/SetTableCellDelegate.h"

#include "CachedShape.h"
#include "ConditionBadge.h"
#include "PlatformAdjustments.h"
#include "Views/Sets/SetListSymbols.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace pellworth {

SetTableCellDelegate::SetTableCellDelegate(Marks marks, QObject* parent)
    : OneLineItemDelegate(parent), marks_(std::move(marks)) {}

// Returns true only when it has painted the whole cell; on false nothing has been drawn and the
// caller must paint it.
bool SetTableCellDelegate::paintCondition(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  if (index.column() != marks_.conditionColumn) return false;
  const QString condition = index.data(marks_.conditionRole).toString();
  // The match is exact, so an empty or differently cased value leaves this unset and the cell is
  // painted like the others.
  std::optional<OverallCondition> kind;
  if (condition == QStringLiteral("new")) kind = OverallCondition::new_;
  if (condition == QStringLiteral("used")) kind = OverallCondition::used;
  if (!kind) return false;
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // Cleared so that the ground is drawn without the raw condition word under the badge.
  background.text.clear();
  drawCellGround(painter, background, QApplication::style());
  const QFont font = textStyleFont(TextStyle::caption2, true);
  const QColor selectionText = option.palette.color(QPalette::HighlightedText);
  const qint64 palette = QApplication::palette().cacheKey();
  // Font, palette and selection colour all affect the badge, so a change in one of them discards
  // the stored sizes and keys.
  if (!badges_ || badges_->font != font || badges_->palette != palette ||
      badges_->selectionText != selectionText.rgba()) {
    badges_ = Badges{font, palette, selectionText.rgba(), {}, {}};
    for (const OverallCondition each : {OverallCondition::new_, OverallCondition::used}) {
      const int at = each == OverallCondition::new_ ? 0 : 1;
      badges_->sizes[at] = ConditionBadge::sizeFor(each, font);
      // The key carries everything the look depends on; a selected "used" badge starts with
      // "conditionBadge.1.1".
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
  QSize hint = OneLineItemDelegate::sizeHint(option, index);
  // The callback may be unset, so it is tested before the call. The 8 is the 4-point gaps before
  // and after the mark.
  if (marks_.trailingMark && marks_.trailingMark(index) != TrailingMark::none) hint.rwidth() += markSide() + 8;
  return hint;
}

int SetTableCellDelegate::markSide() { return QFontMetrics(textStyleFont(TextStyle::caption2)).height(); }

void SetTableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  if (paintCondition(painter, option, index)) return;
  const TrailingMark mark = marks_.trailingMark ? marks_.trailingMark(index) : TrailingMark::none;
  if (mark == TrailingMark::none) {
    OneLineItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  // The text on one line, as the style draws a cell's text, then the mark.
  QString line = cell.text;
  // Line breaks become spaces in the copy, taken before the cell's own text is cleared.
  if (!isOneLine(cell))
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
  cell.text.clear();
  drawCellGround(painter, cell, style);
  // The text keeps what the mark leaves of the cell, 4 points before it.
  const int side = markSide();
  QStyleOptionViewItem textCell = cell;
  textCell.rect.setRight(option.rect.right() - side - 8);
  const int textWidth = drawCellText(painter, cell, line, textRoom(textCell, style), style) + 8;
  // The mark follows short text but stops 4 points before the right edge. With left 0, right 99
  // and side 12, text ends by 79 and the mark starts no later than 83.
  const int left = std::min(option.rect.left() + textWidth, option.rect.right() - side - 4);
  const QRectF box(left, option.rect.center().y() - side / 2.0, side, side);
  // Every mark other than the star and none is drawn as the checkmark, so a new kind needs its own
  // branch here.
  if (mark == TrailingMark::favoriteStar) {
    paintFilledStar(*painter, box, favoriteStarColor());
  } else {
    paintCheckmarkCircle(*painter, box, systemGreen());
  }
}

}  // namespace pellworth
