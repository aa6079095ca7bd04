/*
 * Measures, lays out and paints the rows of a copy list. The CopyRowPieces functions build pieces
 * that already carry their size, and CopyRowLook does its arithmetic on those sizes: sizeHint()
 * and heightIn() tell how much room a row wants, and place() turns a row's rectangle into one box
 * per piece. The delegate fetches the look from the item and asks place() both when it paints and
 * when it looks for a tool tip, so the pointer is tested against the boxes that were drawn. Sizes
 * and placement share the same margins and spacings and have to change together.
 */
#include "Views/Inventory/CopyRowDelegate.h"

#include "ConditionBadge.h"
#include "LaidOutTexts.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Inventory/Capsules.h"
#include "Views/Sets/SetListSymbols.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace pellworth {

namespace {

// The margins count twice in sizeHint() and are taken off again in place(); a row given its full
// hint therefore has exactly the room its pieces need.
constexpr int kHorizontalMargin = 6;
constexpr int kVerticalMargin = 4;
constexpr int kLineSpacing = 2;    // between the lines of texts
constexpr int kPieceSpacing = 6;   // between the pieces of one line of texts
constexpr int kCapsuleMargin = 2;  // above and below a capsule's text

// A capsule whose text is 40 wide and 14 high, with a padding of 6, measures 52 by 18. The mark is
// a square as high as its font.
QSize measure(const CopyRowPiece& piece) {
  const QFontMetrics metrics(piece.font);
  switch (piece.kind) {
    case CopyRowPiece::Kind::text: return {metrics.horizontalAdvance(piece.text), metrics.height()};
    case CopyRowPiece::Kind::capsule:
      return {metrics.horizontalAdvance(piece.text) + 2 * piece.padding, metrics.height() + 2 * kCapsuleMargin};
    case CopyRowPiece::Kind::condition: return ConditionBadge::sizeFor(piece.condition, piece.font);
    case CopyRowPiece::Kind::completeMark: return {metrics.height(), metrics.height()};
  }
  // Reached only by a value outside the enum, which gets an invalid size.
  return {};
}

// Has to come last when a piece is built: kind, text, font, padding and condition all feed the
// size, and changing one afterwards leaves the size stale.
CopyRowPiece measured(CopyRowPiece piece) {
  piece.size = measure(piece);
  return piece;
}

// Draws the piece's text centred in `box`, ending with an ellipsis where the box is narrower.
void drawText(QPainter& painter, const CopyRowPiece& piece, const QRect& box, Qt::Alignment alignment) {
  // The piece's size includes its padding, so a capsule is cut as soon as its box loses a pixel,
  // and the padding stays free on both sides of the shortened text.
  if (box.width() < piece.size.width()) {
    const QRect room = box.adjusted(piece.padding, 0, -piece.padding, 0);
    const QString shown = QFontMetrics(piece.font).elidedText(piece.text, Qt::ElideRight, room.width());
    painter.drawText(room, alignment | Qt::AlignVCenter, shown);
    return;
  }
  const QStaticText laidOut = laidOutText(piece.text, piece.font);
  const QSizeF text = laidOut.size();
  // A text 40 wide in a box 60 wide starts 10 to the right of the box's left edge when centred.
  const qreal left = alignment.testFlag(Qt::AlignHCenter) ? box.left() + (box.width() - text.width()) / 2 : box.left();
  painter.drawStaticText(QPointF(left, box.top() + (box.height() - text.height()) / 2), laidOut);
}

// Spacing stands only between sizes: widths 10, 20 and 30 at a spacing of 6 give 60 + 12 = 72. An
// empty list gives 0, not a negative gap.
int widthOf(const QList<QSize>& sizes, int spacing) {
  int width = 0;
  for (const QSize& size : sizes) width += size.width();
  return width + spacing * std::max(int(sizes.size()) - 1, 0);
}

int heightOf(const QList<QSize>& sizes) {
  int height = 0;
  for (const QSize& size : sizes) height = std::max(height, size.height());
  return height;
}

QList<QSize> sizesOf(const QList<CopyRowPiece>& pieces) {
  QList<QSize> sizes;
  sizes.reserve(pieces.size());
  for (const CopyRowPiece& piece : pieces) sizes.append(piece.size);
  return sizes;
}

void paintPiece(QPainter& painter, const CopyRowPiece& piece, const QRect& box, bool selected,
                const QPalette& palette) {
  const QColor selectionText = palette.color(QPalette::HighlightedText);
  // A shortened text is measured with the piece's font but drawn with the painter's, so the two
  // must match before drawText() runs. The pen, too, is set by each case first.
  painter.setFont(piece.font);
  switch (piece.kind) {
    case CopyRowPiece::Kind::text: {
      const QColor own = piece.foreground.isValid() ? piece.foreground : palette.color(QPalette::Text);
      painter.setPen(selected ? selectionText : own);
      drawText(painter, piece, box, Qt::AlignLeft);
      return;
    }
    case CopyRowPiece::Kind::capsule:
      paintCapsule(painter, QRectF(box), selected ? QColor() : piece.background, selected ? selectionText : QColor());
      painter.setPen(selected ? selectionText : piece.foreground);
      drawText(painter, piece, box, Qt::AlignHCenter);
      return;
    case CopyRowPiece::Kind::condition:
      ConditionBadge::paint(painter, QRectF(box), piece.condition,
                            selected ? ConditionBadge::Background::selection : ConditionBadge::Background::plain,
                            selectionText);
      return;
    case CopyRowPiece::Kind::completeMark:
      // Keeps the antialiasing hint from reaching the pieces painted after the mark.
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      paintCheckmarkCircle(painter, QRectF(box), systemGreen());
      painter.restore();
      return;
  }
}

}  // namespace

// Without a foreground the colour stays invalid and is looked up in the palette at each painting,
// so the text follows a change of palette.
CopyRowPiece CopyRowPieces::text(const QString& text, const QFont& font, const QColor& foreground) {
  CopyRowPiece piece;
  piece.text = text;
  piece.font = font;
  piece.foreground = foreground;
  return measured(piece);
}

CopyRowPiece CopyRowPieces::capsule(const QString& text, const QColor& foreground, const QColor& background,
                                    const QFont& font, int padding) {
  CopyRowPiece piece;
  piece.kind = CopyRowPiece::Kind::capsule;
  piece.text = text;
  piece.font = font;
  piece.foreground = foreground;
  piece.background = background;
  piece.padding = padding;
  return measured(piece);
}

CopyRowPiece CopyRowPieces::condition(OverallCondition condition) {
  CopyRowPiece badge;
  badge.kind = CopyRowPiece::Kind::condition;
  badge.font = textStyleFont(TextStyle::caption2, true);
  badge.condition = condition;
  return measured(badge);
}

// The mark has no text of its own; its help is what accessibleText() reads out.
CopyRowPiece CopyRowPieces::completeMark(const QString& help) {
  CopyRowPiece mark;
  mark.kind = CopyRowPiece::Kind::completeMark;
  mark.font = textStyleFont(TextStyle::caption);
  mark.help = help;
  return measured(mark);
}

// The 0.15 given to readableStatusColor() repeats the tint's alpha; change both together.
CopyRowPiece CopyRowPieces::disposed() {
  const QColor red = destructiveRed();
  QColor tint = red;
  tint.setAlphaF(0.15);
  return capsule(localized(QStringLiteral("detail.inventory.disposed")), readableStatusColor(red, 0.15), tint,
                 textStyleFont(TextStyle::caption2, true), 6);
}

int CopyRowLook::textsTierHeight() const {
  int textsHeight = kLineSpacing * std::max(int(lines.size()) - 1, 0);
  for (const QList<CopyRowPiece>& line : lines) textsHeight += heightOf(sizesOf(line));
  return std::max(textsHeight, heightOf(sizesOf(leading)));
}

QSize CopyRowLook::sizeHint() const {
  int textsWidth = 0;
  for (const QList<CopyRowPiece>& line : lines)
    textsWidth = std::max(textsWidth, widthOf(sizesOf(line), kPieceSpacing));
  const QList<QSize> before = sizesOf(leading);
  const QList<QSize> after = sizesOf(trailing);
  // The block of texts counts as one piece, even with no lines. With one leading piece of 20,
  // texts of 100 and one trailing piece of 40, the width is 160 + 2 * 8 + 2 * 6 = 188.
  const int pieces = int(before.size() + after.size()) + 1;
  const int width = widthOf(before, 0) + textsWidth + widthOf(after, 0) + spacing * (pieces - 1);
  const int height = std::max(textsTierHeight(), heightOf(after));
  return {width + 2 * kHorizontalMargin, height + 2 * kVerticalMargin};
}

// With a texts' tier of 30 and end pieces 18 high, a wide row is 30 + 8 = 38 high and a narrow one
// 30 + 2 + 18 + 8 = 58.
int CopyRowLook::heightIn(int width) const {
  if (trailing.isEmpty() || width >= sizeHint().width()) return sizeHint().height();
  return textsTierHeight() + kLineSpacing + heightOf(sizesOf(trailing)) + 2 * kVerticalMargin;
}

// The height is asked as well: a narrow row that was not made taller keeps its end pieces beside
// the texts, where they shrink instead of overlapping them.
bool CopyRowLook::endBelow(QSize size) const {
  return !trailing.isEmpty() && size.width() < sizeHint().width() && size.height() >= heightIn(size.width());
}

// The pointers lead into this look's own lists, so the look must outlive the result and stay
// unchanged meanwhile.
QList<std::pair<const CopyRowPiece*, QRect>> CopyRowLook::place(const QRect& row) const {
  QList<std::pair<const CopyRowPiece*, QRect>> placed;
  const QRect content = row.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
  // The texts' tier, and the end pieces' (the same where they stand beside the texts).
  const bool below = endBelow(row.size());
  const int endHeight = heightOf(sizesOf(trailing));
  const QRect texts = below ? content.adjusted(0, 0, 0, -(endHeight + kLineSpacing)) : content;
  const QRect ends =
      below ? QRect(content.left(), texts.bottom() + 1 + kLineSpacing, content.width(), endHeight) : content;
  const auto centred = [](const QRect& tier, int left, const QSize& size) {
    return QRect(QPoint(left, tier.top() + (tier.height() - size.height()) / 2), size);
  };
  int left = content.left();
  for (const CopyRowPiece& piece : leading) {
    const QRect box = centred(texts, left, piece.size);
    placed.append({&piece, box});
    // QRect::right() is the last pixel inside the box, hence the 1 added before the gap.
    left = box.right() + 1 + spacing;
  }
  // The texts keep room for an ellipsis at least.
  const int textsLeast = lines.isEmpty() || lines.first().isEmpty()
                             ? 0
                             : QFontMetrics(lines.first().first().font).horizontalAdvance(QChar(0x2026));
  const QList<int> trailingWidths =
      fittedTrailingWidths(below ? content.width() : content.right() + 1 - left - textsLeast);
  int right = content.right() + 1;
  // Runs from the last piece back, so that the last one touches the right margin and `right` ends
  // one gap before the first, where the texts must stop.
  for (qsizetype at = trailing.size() - 1; at >= 0; --at) {
    const CopyRowPiece* piece = &trailing[at];
    const QSize size(trailingWidths[at], piece->size.height());
    const QRect box = centred(ends, right - size.width(), size);
    placed.append({piece, box});
    right = box.left() - spacing;
  }
  // Under the texts the end pieces take nothing from the lines' width, so the right edge is put
  // back.
  if (below) right = content.right() + 1;

  // The texts take the room between, each line cut at its end where the row is too narrow.
  QList<QList<QSize>> lineSizes;
  int textsHeight = kLineSpacing * std::max(int(lines.size()) - 1, 0);
  for (const QList<CopyRowPiece>& line : lines) {
    lineSizes.append(sizesOf(line));
    textsHeight += heightOf(lineSizes.last());
  }
  int top = texts.top() + (texts.height() - textsHeight) / 2;
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const int height = heightOf(lineSizes[index]);
    int x = left;
    for (qsizetype at = 0; at < lines[index].size(); ++at) {
      // Earlier pieces of a line take their room first. Between 34 and 134, pieces of 80 and 40
      // get 80 and then 134 - 120 = 14; a piece starting past the edge gets 0.
      const int width = std::min(lineSizes[index][at].width(), std::max(right - x, 0));
      placed.append({&lines[index][at], QRect(x, top, width, height)});
      x += width + kPieceSpacing;
    }
    top += height + kLineSpacing;
  }
  return placed;
}

// Each piece is counted with the gap before it. With a room of 100, a text of 70 and a capsule of
// 50 need 136 at a spacing of 8; the text gives up 36, if its ellipsis leaves that much, and the
// capsule stays whole. Badges and marks keep their width.
QList<int> CopyRowLook::fittedTrailingWidths(int room) const {
  QList<int> widths;
  int needed = 0;
  for (const CopyRowPiece& piece : trailing) {
    widths.append(piece.size.width());
    needed += piece.size.width() + spacing;
  }
  // Too narrow a row: the texts of the end shrink, the price first, each down to an ellipsis, so
  // that every piece keeps a place in the row.
  for (const CopyRowPiece::Kind kind : {CopyRowPiece::Kind::text, CopyRowPiece::Kind::capsule}) {
    for (qsizetype at = 0; at < trailing.size() && needed > room; ++at) {
      const CopyRowPiece& piece = trailing[at];
      if (piece.kind != kind) continue;
      const int least = QFontMetrics(piece.font).horizontalAdvance(QChar(0x2026)) + 2 * piece.padding;
      const int cut = std::min(needed - room, std::max(widths[at] - least, 0));
      widths[at] -= cut;
      needed -= cut;
    }
  }
  return widths;
}

// Help replaces a piece's text rather than joining it, and a piece with neither, such as a
// condition badge given no help, is left out.
QString CopyRowLook::accessibleText() const {
  QStringList texts;
  const auto add = [&texts](const QList<CopyRowPiece>& pieces) {
    for (const CopyRowPiece& piece : pieces) {
      const QString text = piece.help.isEmpty() ? piece.text : piece.help;
      if (!text.isEmpty()) texts.append(text);
    }
  };
  add(leading);
  for (const QList<CopyRowPiece>& line : lines) add(line);
  add(trailing);
  return texts.join(QStringLiteral(", "));
}

void CopyRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);  // the row's background and selection
  // A named copy, since the placed pieces point into it throughout the loop. An item without a
  // look yields an empty one, and only the background is drawn.
  const auto look = index.data(kLookRole).value<CopyRowLook>();
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  painter->save();
  for (const auto& [piece, box] : look.place(option.rect)) paintPiece(*painter, *piece, box, selected, option.palette);
  painter->restore();
}

bool CopyRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  const auto look = index.data(kLookRole).value<CopyRowLook>();
  for (const auto& [piece, box] : look.place(option.rect)) {
    if (!piece->help.isEmpty() && box.contains(event->pos())) {
      // The box is handed over so that the tip goes away once the pointer leaves the piece.
      QToolTip::showText(event->globalPos(), piece->help, view->viewport(), box);
      return true;
    }
  }
  // Between pieces an open tip is closed, and the event still counts as handled, so the base class
  // shows no tip of its own.
  QToolTip::hideText();
  return true;
}

}  // namespace pellworth
