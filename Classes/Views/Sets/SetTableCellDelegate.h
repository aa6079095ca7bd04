#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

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
  QSize textSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  bool paintCondition(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  int drawCellText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text, const QRect& rect,
                   const QStyle* style) const;

  static QSize laidOutSize(const QString& text, const QFont& font);

  Marks marks_;
  // What the style adds to a line of text in a cell of this font.
  struct Measure {
    QFont font;
    const QStyle* style = nullptr;
    int extraWidth = 0;
    int extraHeight = 0;
  };
  mutable std::optional<Measure> measure_;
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
