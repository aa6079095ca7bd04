#pragma once

#include "OneLineItemDelegate.h"

#include <QColor>
#include <QFont>
#include <QSize>

#include <functional>
#include <optional>

namespace pellworth {

enum class TrailingMark { none, favoriteStar, ownedCheckmark };

// The text cells of the set tables: the text on one line, then the cell's trailing mark (the
// favourite star, the owned checkmark), or, in the condition column, the condition badge when the
// row's condition is "new" or "used".
class SetTableCellDelegate : public OneLineItemDelegate {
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
  // The condition badges' font, sizes and picture names, made when a badge is first drawn and
  // again when the font or the colours change.
  struct Badges {
    QFont font;
    qint64 palette = 0;  // the application palette's cache key: the badge text's colour follows it
    QRgb selectionText = 0;
    QSize sizes[2];       // new, used
    QString looks[2][2];  // [new, used][plain, selection]
  };
  mutable std::optional<Badges> badges_;
};

}  // namespace pellworth
