#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

namespace pellworth {

enum class TrailingMark { none, favoriteStar, ownedCheckmark };

// The text cells of the set tables: the text on one line, then the cell's trailing mark (the
// favourite star, the owned checkmark), or, in the condition column, the condition badge when the
// row's condition is "new" or "used".
class SetTableCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  struct Marks {
    std::function<TrailingMark(const QModelIndex&)> trailingMark;
    int conditionColumn = -1;
    int conditionRole = -1;  // its data: "new", "used" or nothing
  };

  SetTableCellDelegate(Marks marks, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The side of a trailing mark.
  static int markSide();
  bool paintCondition(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  Marks marks_;
  // The two condition badges, drawn once.
  QPixmap newBadge_;
  QPixmap usedBadge_;
  QPixmap newSelectedBadge_;
  QPixmap usedSelectedBadge_;
};

}  // namespace pellworth
