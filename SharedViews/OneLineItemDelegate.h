#pragma once

#include <QFont>
#include <QSize>
#include <QStyledItemDelegate>

#include <optional>

namespace pellworth {

// Cells of one line of text, with or without a picture beside it, drawn where the style draws them
// but laid out once: the style lays a cell's text out three to five times on every paint (to place
// the picture and the text, to measure, to elide, to draw), the larger part of a list's paint. On
// the screen the text is drawn from the process's kept layouts. Any other cell (a check box, a
// wrapped or multi-line text, one being edited) is drawn by the style.
class OneLineItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  // Whether the style would draw `cell`'s text on one line, in the room its picture leaves beside
  // it, and paint the cell's ground without measuring that text (a selection only as wide as its
  // text needs it measured): the one rule for which cells are drawn here and which by the style.
  static bool isOneLine(const QStyleOptionViewItem& cell);
  // The room the style gives `cell`'s text: the whole cell, or what its picture leaves. Asked
  // without the text, which the style would lay out to place it.
  static QRect textRoom(const QStyleOptionViewItem& cell, const QStyle* style);
  // A cell's ground (hover, selection, its own brush) and its picture, without its text.
  static void drawCellGround(QPainter* painter, const QStyleOptionViewItem& cell, const QStyle* style);
  // One line of text as the style's item views draw it in `rect` (colour group, margins,
  // alignment, eliding). Answers the width of the whole text.
  static int drawCellText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text, const QRect& rect,
                          const QStyle* style);
  static QSize laidOutSize(const QString& text, const QFont& font);

 private:
  // What the style adds to a line of text in a cell of this font.
  struct Measure {
    QFont font;
    const QStyle* style = nullptr;
    int extraWidth = 0;
    int extraHeight = 0;
  };
  mutable std::optional<Measure> measure_;
};

}  // namespace pellworth
