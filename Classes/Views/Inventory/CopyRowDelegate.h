#pragma once

#include "CollectionEnums.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include <utility>

namespace pellworth {

// One piece of a copy row: a text, a capsule, a condition badge or the complete checklist's mark.
struct CopyRowPiece {
  enum class Kind { text, capsule, condition, completeMark };
  Kind kind = Kind::text;
  QString text;
  QFont font;
  QColor foreground;  // a text's or capsule's colour; none: the list's text colour
  QColor background;  // a capsule's fill
  int padding = 0;    // a capsule's room beside its text
  OverallCondition condition = OverallCondition::new_;
  QString help;  // the piece's tool tip and accessible description
  // Measured once when the piece is made (`CopyRowPieces`); its text is drawn from the kept
  // layouts, so painting a row again shapes no text.
  QSize size;
};

// The pieces of copy rows, measured.
namespace CopyRowPieces {
CopyRowPiece text(const QString& text, const QFont& font, const QColor& foreground = {});
CopyRowPiece capsule(const QString& text, const QColor& foreground, const QColor& background, const QFont& font,
                     int padding);
CopyRowPiece condition(OverallCondition condition);
// The complete checklist's mark, as tall as a caption, with its help.
CopyRowPiece completeMark(const QString& help);
// The red "Disposed" capsule.
CopyRowPiece disposed();
}  // namespace CopyRowPieces

// What a copy row shows, read once from its copy: pieces before the texts, the lines of texts,
// and pieces at the row's end.
struct CopyRowLook {
  int spacing = 8;  // between the row's pieces
  QList<CopyRowPiece> leading;
  QList<QList<CopyRowPiece>> lines;
  QList<CopyRowPiece> trailing;

  QSize sizeHint() const;
  // The height of a row `width` wide: narrower than its size hint, the row's end pieces stand on a
  // line of their own under the texts, so that a price is never cut.
  int heightIn(int width) const;
  // Every piece and where it stands in a row drawn in `row`; the end pieces go under the texts
  // where the row is narrower than its size hint and as high as heightIn() gives.
  QList<std::pair<const CopyRowPiece*, QRect>> place(const QRect& row) const;
  // The row's texts and help, for assistive technology.
  QString accessibleText() const;

 private:
  // The widths of the trailing pieces in `room`, the width after the leading ones.
  QList<int> fittedTrailingWidths(int room) const;
  // The height of the leading pieces and the lines of texts.
  int textsTierHeight() const;
  // Whether the end pieces stand under the texts in a row of `size`.
  bool endBelow(QSize size) const;
};

// Draws the rows of a copy list from the `CopyRowLook` each item holds (`kLookRole`; its size in
// the size hint role), so a list of copies makes no widget per row. On a selected row texts and capsules take the
// selection's text colour, which the status colours do not read against.
class CopyRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kLookRole = Qt::UserRole + 2;
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::CopyRowLook)
