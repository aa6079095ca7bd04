/*
 * Paints a candidate's card from top to bottom: box, picture or tile, name, caption. It keeps no
 * state; the caller passes the card's rectangle, content and picture on each call. The vertical
 * positions in paint are built from the same constants and fonts as height(), so a change to one
 * of them has to be made in both.
 */
#include "Views/Identify/IdentifyCandidateCard.h"

#include "BrickImage.h"
#include "CachedShape.h"
#include "LaidOutTexts.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Sets/CardPainting.h"

#include <QApplication>
#include <QPainter>

namespace pellworth {

namespace {

constexpr int kPadding = 8;
constexpr int kSpacing = 6;

QFont nameFont() { return textStyleFont(TextStyle::caption); }
QFont captionFont() { return IdentifyViewStyle::monospacedCaptionFont(true); }

// The width between the paddings: 124 for a card of 140. It stays at least 1, so very narrow cards
// never ask for a zero or negative text width.
int innerWidth(int width) { return std::max(1, width - 2 * kPadding); }

}  // namespace

// Depends on the fonts alone and reserves two name lines even for a short name, so all cards are
// equally high and a grid can place them without measuring any. With a line spacing of 15 and a
// caption of 14 it is 8 + 110 + 6 + 30 + 6 + 14 + 8 = 182.
int IdentifyCandidateCard::height() {
  return kPadding + kImageHeight + kSpacing + 2 * QFontMetrics(nameFont()).lineSpacing() + kSpacing +
         QFontMetrics(captionFont()).height() + kPadding;
}

QSizeF IdentifyCandidateCard::pictureBox(int width) { return QSizeF(innerWidth(width), kImageHeight); }

QStringList IdentifyCandidateCard::nameLines(const QString& name, int width) {
  return cardNameLines(name, nameFont(), innerWidth(width));
}

void IdentifyCandidateCard::paint(QPainter& painter, const QRect& card, const Content& content, const Picture& picture,
                                  bool focused) {
  painter.save();
  // From here on coordinates count from the card's corner. The restore at the end undoes this
  // shift as well as the font and pen, which would otherwise carry over to the next card.
  painter.translate(card.topLeft());
  const int width = card.width();
  IdentifyStyle::paintRoundedBox(painter, QRectF(0, 0, width, card.height()), 8,
                                 IdentifyStyle::withAlpha(secondaryForeground(), 0.06),
                                 focused ? accentColor() : QColor());
  const int inner = innerWidth(width);
  // The picture keeps its shape, centred in its area.
  const QSize cover = coverSize(picture.image, inner, kImageHeight);
  // Centres the cover both ways: one of 124 by 62 on a card 140 wide starts at x = 8 and y = 8 +
  // (110 - 62) / 2 = 32.
  const QRect coverBox(QPoint((width - cover.width()) / 2, kPadding + (kImageHeight - cover.height()) / 2), cover);
  // A card whose picture is not there draws the tile the other cards draw (kept once per look).
  if (picture.image.isNull())
    paintCardTile(painter, QRectF(coverBox), {}, picture.loading, picture.spinnerPhase);
  else
    paintCover(painter, QRectF(coverBox), picture.image, false, 0);
  // The texts are drawn from their kept layouts: the grid repaints its cards on every turn of a
  // loading picture's spinner.
  const QFont font = nameFont();
  const int lineSpacing = QFontMetrics(font).lineSpacing();
  int y = kPadding + kImageHeight + kSpacing;
  painter.setFont(font);
  painter.setPen(primaryForeground());
  for (const QStaticText& line : laidOutCardName(content.name, font, inner)) {
    drawTextLine(painter, QRectF(kPadding, y, inner, lineSpacing), Qt::AlignHCenter | Qt::AlignVCenter, line.text());
    y += lineSpacing;
  }
  const QFont caption = captionFont();
  // Counted from the top again and not from where the name ended, so that a name of one line does
  // not pull the caption up and captions stay level across a row.
  y = kPadding + kImageHeight + kSpacing + 2 * lineSpacing + kSpacing;
  painter.setFont(caption);
  painter.setPen(IdentifyStyle::secondaryText());
  const QStaticText shown = fittedText(content.caption, caption, inner);
  drawTextLine(painter, QRectF(kPadding, y, inner, QFontMetrics(caption).height()), Qt::AlignHCenter | Qt::AlignVCenter,
               shown.text());
  painter.restore();
}

}  // namespace pellworth
