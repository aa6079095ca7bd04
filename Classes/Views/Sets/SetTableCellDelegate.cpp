#include "Views/Sets/SetTableCellDelegate.h"

#include "ConditionBadge.h"
#include "PlatformAdjustments.h"
#include "Views/Sets/SetListSymbols.h"

#include <QApplication>
#include <QPainter>

namespace pellworth {

SetTableCellDelegate::SetTableCellDelegate(Marks marks, QObject* parent)
    : QStyledItemDelegate(parent),
      marks_(std::move(marks)),
      newBadge_(ConditionBadge(OverallCondition::new_).grab()),
      usedBadge_(ConditionBadge(OverallCondition::used).grab()),
      newSelectedBadge_(ConditionBadge(OverallCondition::new_, nullptr, ConditionBadge::Background::selection).grab()),
      usedSelectedBadge_(
          ConditionBadge(OverallCondition::used, nullptr, ConditionBadge::Background::selection).grab()) {}

bool SetTableCellDelegate::paintCondition(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  if (index.column() != marks_.conditionColumn) return false;
  const QString condition = index.data(marks_.conditionRole).toString();
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QPixmap* badge = condition == QStringLiteral("new")    ? (selected ? &newSelectedBadge_ : &newBadge_)
                         : condition == QStringLiteral("used") ? (selected ? &usedSelectedBadge_ : &usedBadge_)
                                                               : nullptr;
  if (badge == nullptr) return false;
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
  const QSizeF size = badge->deviceIndependentSize();
  painter->drawPixmap(QPointF(option.rect.left() + 4, option.rect.center().y() - size.height() / 2), *badge);
  return true;
}

// A cell with a mark asks for the mark's room beside its text: a column sized to its content never
// elides the text for it.
QSize SetTableCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize hint = QStyledItemDelegate::sizeHint(option, index);
  if (marks_.trailingMark && marks_.trailingMark(index) != TrailingMark::none) hint.rwidth() += markSide() + 8;
  return hint;
}

int SetTableCellDelegate::markSide() { return QFontMetrics(textStyleFont(TextStyle::caption2)).height(); }

void SetTableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  if (paintCondition(painter, option, index)) return;
  const TrailingMark mark = marks_.trailingMark ? marks_.trailingMark(index) : TrailingMark::none;
  if (mark == TrailingMark::none) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The text keeps what the mark leaves of the cell, 4 points before it.
  const int side = markSide();
  QStyleOptionViewItem text = option;
  text.rect.setRight(option.rect.right() - side - 8);
  QStyleOptionViewItem full = option;
  initStyleOption(&full, index);
  full.text.clear();
  QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &full, painter, full.widget);
  QStyledItemDelegate::paint(painter, text, index);
  QStyleOptionViewItem measured = option;
  initStyleOption(&measured, index);
  const int textWidth = QFontMetrics(measured.font).horizontalAdvance(measured.text) + 8;
  const int left = std::min(option.rect.left() + textWidth, option.rect.right() - side - 4);
  const QRectF box(left, option.rect.center().y() - side / 2.0, side, side);
  if (mark == TrailingMark::favoriteStar) {
    paintFilledStar(*painter, box, favoriteStarColor());
  } else {
    paintCheckmarkCircle(*painter, box, systemGreen());
  }
}

}  // namespace pellworth
