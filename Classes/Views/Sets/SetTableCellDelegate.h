#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace pellworth {

class ConditionBadge;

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
  ~SetTableCellDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  bool paintCondition(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  Marks marks_;
  std::unique_ptr<ConditionBadge> newBadge_;
  std::unique_ptr<ConditionBadge> usedBadge_;
};

}  // namespace pellworth
