/*
 * Lays out and paints the printed list of missing parts, with all sizes in points.
 * printMissingParts sets the margins, has MissingPartsPlan cut the lines into rows and pages for
 * the area that is left, scales the painter so that one unit is one point, and has the planned
 * pages painted in turn. A page is the header (first page only), the cells row by row, then the
 * footer. Plan and painting share the layout's sizes and the allowances for header and footer, so
 * a height changed on one side needs the same change on the other.
 */
#include "Views/Parts/MissingPartsPage.h"

#include "ColorSwatch.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Sets/CardPainting.h"
#include "Views/Shell/TolvanIconView.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pellworth {

namespace {

constexpr qreal kInset = 16;
// Secondary text on white paper: 6:1, so that type of 5 and 6 points still reads at 4.5:1 or more.
const QColor kSecondary(0x5F, 0x5F, 0x5F);
// The divider under the header and the edge of a tile as light as the paper.
const QColor kHairline(0, 0, 0, 60);
// A tile whose colour stands out from white paper by less than this has no edge of its own.
constexpr qreal kLightTileContrast = 1.5;
// The smallest type a part number shrinks to before it would leave its tile.
constexpr int kSmallestNumberSize = 4;
const QString kWebDomain = QStringLiteral("pellworth.app");

// Fonts in points of the page's coordinates (the painter is scaled to points).
QFont pageFont(qreal points, bool bold = false) {
  QFont font;
  // The painter is scaled, so a pixel is a point here; a point size would be converted with the
  // device's resolution and then scaled once more. At least 1, as Qt refuses a pixel size of 0.
  font.setPixelSize(std::max(1, int(std::lround(points))));
  font.setBold(bold);
  return font;
}

// Black or white, whichever stands out more from the part's colour (white on aqua read at 1.5:1).
QColor partNumberColour(const QColor& fill) {
  return contrastRatio(Qt::black, fill) >= contrastRatio(Qt::white, fill) ? QColor(Qt::black) : QColor(Qt::white);
}

// Whole rows only: 638 points at a pitch of 111 give 5.7, so 5. At least 1, since make would never
// find a page as long as a capacity of 0 and would put all the rows on one page.
int rowsThatFit(qreal height, qreal pitch) { return std::max(1, int(height / pitch)); }

// One line of text, cut with an ellipsis where it is wider than its box.
void drawText(QPainter& painter, const QRectF& box, int flags, const QString& text, const QFont& font,
              const QColor& colour = Qt::black) {
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, flags, QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

// A part number's pieces, each starting where letters follow digits: "970c03pr0771" is "970",
// "c03", "pr0771". A number broken over lines breaks there first.
QStringList numberPieces(const QString& number) {
  QStringList pieces;
  for (qsizetype i = 0; i < number.size(); ++i) {
    // The test for an empty list comes first: it opens the first piece and keeps number[i - 1]
    // from being read at i = 0.
    if (pieces.isEmpty() || (number[i].isLetter() && number[i - 1].isDigit())) pieces.append(QString());
    pieces.last() += number[i];
  }
  return pieces;
}

// Lines no wider than `width`: whole pieces where they fit, a piece wider than a line cut anywhere.
QStringList packedLines(const QStringList& pieces, const QFontMetricsF& metrics, qreal width) {
  QStringList lines{QString()};
  const auto add = [&](const QString& text) {
    // An empty line takes the text however wide it is; otherwise a character wider than the box
    // would leave a blank line before it.
    if (!lines.last().isEmpty() && metrics.horizontalAdvance(lines.last() + text) > width) lines.append(QString());
    lines.last() += text;
  };
  for (const QString& piece : pieces) {
    if (metrics.horizontalAdvance(piece) <= width) {
      add(piece);
      continue;
    }
    // The characters carry on the line already begun. With each character 10 wide and a width of
    // 45, "970", "c03", "pr0771" become "970", "c03p", "r077", "1".
    for (const QChar c : piece) add(c);
  }
  return lines;
}

struct FittedNumber {
  QFont font;
  QStringList lines;
};

// The part number whole inside `room`: on one line where it fits, else broken over lines, and in
// smaller type only where the lines do not fit the height.
FittedNumber fittedPartNumber(const QString& number, const QSizeF& room, int size) {
  const QStringList pieces = numberPieces(number);
  // Each smaller size packs the lines anew, as narrower type may need fewer of them. From 6 it
  // tries 6, 5 and 4, and at kSmallestNumberSize it returns what it has, so the loop ends even
  // where the lines stay too high.
  for (;; --size) {
    FittedNumber fitted{pageFont(size), {}};
    const QFontMetricsF metrics(fitted.font);
    fitted.lines = packedLines(pieces, metrics, room.width());
    if (fitted.lines.size() * metrics.lineSpacing() <= room.height() || size <= kSmallestNumberSize) return fitted;
  }
}

// The lines centred in `box`, each centred across it.
void drawLines(QPainter& painter, const QRectF& box, const QStringList& lines, const QFont& font) {
  // The pen is left to the caller: paintCell sets the colour that reads on the tile.
  painter.setFont(font);
  const qreal lineSpacing = QFontMetricsF(font).lineSpacing();
  qreal y = box.center().y() - lines.size() * lineSpacing / 2;
  for (const QString& line : lines) {
    painter.drawText(QRectF(box.left(), y, box.width(), lineSpacing), Qt::AlignHCenter | Qt::AlignVCenter, line);
    y += lineSpacing;
  }
}

// `y` comes in as the top of the header and leaves as the top of the first row, 80 points lower:
// 72 to the divider and 8 below it. Starting from kInset that is 96, inside the 100 of
// kHeaderAllowance.
void paintHeader(QPainter& painter, qreal width, const MissingPartsDocument& document, qreal& y) {
  qreal x = kInset;
  const qreal top = y;
  if (!document.setImage.isNull()) {
    QSizeF size = document.setImage.size();
    size.scale(64, 64, Qt::KeepAspectRatio);
    painter.drawImage(QRectF(x + (64 - size.width()) / 2, top + (64 - size.height()) / 2, size.width(), size.height()),
                      document.setImage);
    x += 64 + 12;
  }
  const qreal textWidth = width - kInset - x;
  drawText(painter, QRectF(x, top + 4, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
           localized(QStringLiteral("print.missingParts.title")), pageFont(17, true));
  drawText(painter, QRectF(x, top + 28, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
           localizedFormat(QStringLiteral("%@ — %@"), {document.setNumber, document.setTitle}), pageFont(13, true));
  drawText(painter, QRectF(x, top + 47, textWidth, 15), Qt::AlignLeft | Qt::AlignVCenter,
           localizedFormat(
               QStringLiteral("print.missingParts.summary %@ %@"),
               {localizedFormat(QStringLiteral("print.missingParts.parts %lld"), {qint64(document.lines.size())}),
                localizedFormat(QStringLiteral("print.missingParts.pieces %lld"), {document.totalMissing()})}),
           pageFont(11), kSecondary);
  y = top + 72;
  painter.setPen(QPen(kHairline, 0.5));
  painter.drawLine(QPointF(kInset, y), QPointF(width - kInset, y));
  y += 8;
}

// Stacks picture, name, colour and count, with a gap of 1 after each of the first three. Those
// gaps are the 3 in rowPitch: at the regular sizes 56 + 20 + 10 + 12 + 3 is 101, the cell's height
// without the row spacing. A height changed here must change in rowPitch too.
void paintCell(QPainter& painter, const QRectF& cell, const PartLine& line, const MissingPartsDocument& document,
               const MissingPartsLayout& layout) {
  const qreal s = layout.imageSize;
  const QRectF image(cell.center().x() - s / 2, cell.top(), s, s);
  // A line without a picture gets a null image here, which leads to the coloured tile with the
  // part number.
  const QImage picture = document.partImages.value(line.id);
  if (!picture.isNull()) {
    QSizeF size = picture.size();
    size.scale(s, s, Qt::KeepAspectRatio);
    painter.drawImage(QRectF(image.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
  } else {
    const QColor fill = colorFromHex(line.colorHex);
    // White and Trans-Clear tiles would vanish into the paper: a thin outline keeps their edge.
    painter.setPen(contrastRatio(fill, Qt::white) < kLightTileContrast ? QPen(kHairline, 0.5) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(image, 4, 4);
    painter.setPen(partNumberColour(fill));
    // Clear of the rounded corners.
    const QRectF room = image.adjusted(3, 3, -3, -3);
    const FittedNumber number = fittedPartNumber(line.partNum, room.size(), 6);
    drawLines(painter, room, number.lines, number.font);
  }
  qreal y = image.bottom() + 1;
  // The number on a dark tile leaves a white pen behind.
  painter.setPen(Qt::black);
  paintCardName(painter, QPointF(cell.left(), y), cell.width(), line.partName, pageFont(layout.nameFontSize),
                Qt::AlignHCenter);
  y += layout.nameHeight + 1;
  drawText(painter, QRectF(cell.left(), y, cell.width(), layout.colorFontSize + 4), Qt::AlignHCenter | Qt::AlignTop,
           line.colorName, pageFont(layout.colorFontSize), kSecondary);
  y += layout.colorFontSize + 4 + 1;
  const qint32 missing = line.quantity - (document.quantityOwned ? document.quantityOwned(line) : 0);
  const QString count = QStringLiteral("×") + QLocale().toString(missing);
  const QFont countFont = pageFont(layout.nameFontSize + 1, true);
  const qreal box = layout.nameFontSize + 1;
  const qreal textWidth = QFontMetricsF(countFont).horizontalAdvance(count);
  // Box, gap and count are centred as one group: a box of 8 and a count 14 wide start 12 left of
  // the middle.
  const qreal left = cell.center().x() - (box + 2 + textWidth) / 2;
  painter.setPen(QPen(kSecondary, 0.6));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(left, y + 2, box, box), 1.5, 1.5);
  // The box is 2 points wider than the measured text, so that rounding does not make drawText cut
  // the count with an ellipsis.
  drawText(painter, QRectF(left + box + 2, y, textWidth + 2, layout.nameFontSize + 5), Qt::AlignLeft | Qt::AlignVCenter,
           count, countFont);
}

// The set's numbers, the page count and the application's name share one strip 24 points high. It
// starts 28 points above the page's lower edge, within the kFooterAllowance that make subtracts
// for each page.
void paintFooter(QPainter& painter, QSizeF page, const MissingPartsDocument& document, int pageNumber, int totalPages) {
  const QRectF strip(kInset, page.height() - MissingPartsPlan::kFooterAllowance + 4, page.width() - 2 * kInset,
                     MissingPartsPlan::kFooterAllowance - 8);
  QString setLine = document.setNumber;
  if (document.referenceID && !document.referenceID->isEmpty())
    setLine += QStringLiteral(" — ") + *document.referenceID;
  drawText(painter, strip, Qt::AlignLeft | Qt::AlignVCenter, setLine, pageFont(7), kSecondary);
  drawText(painter, strip, Qt::AlignHCenter | Qt::AlignVCenter,
           QString::number(pageNumber) + u'/' + QString::number(totalPages), pageFont(8), kSecondary);
  const QFont titleFont = pageFont(7, true);
  // The wider of the two lines sets the width, so both start at one left edge and the block ends
  // at the strip's right.
  const qreal textWidth = std::max(QFontMetricsF(titleFont).horizontalAdvance(localized(QStringLiteral("app.title"))),
                                   QFontMetricsF(pageFont(6)).horizontalAdvance(kWebDomain));
  const qreal textLeft = strip.right() - textWidth;
  painter.save();
  painter.translate(textLeft - 4 - 16, strip.center().y() - 8);
  paintTolvanIcon(painter, 16);
  painter.restore();
  drawText(painter, QRectF(textLeft, strip.center().y() - 9, textWidth + 1, 9), Qt::AlignLeft | Qt::AlignVCenter,
           localized(QStringLiteral("app.title")), titleFont);
  drawText(painter, QRectF(textLeft, strip.center().y(), textWidth + 1, 8), Qt::AlignLeft | Qt::AlignVCenter,
           kWebDomain, pageFont(6), kSecondary);
}

}  // namespace

// 50 lines in 6 columns make 9 rows of 111 points; 51 lines in 8 columns make 7 rows of 85.
MissingPartsLayout MissingPartsLayout::forLineCount(qsizetype lines) {
  if (lines <= 50) return {6, 56, 7, 6, 20, 10};
  return {8, 40, 6, 5, 16, 6};
}

// An A4 page within its margins is 770 points high. 100 lines take the compact layout and make 13
// rows of up to 8: the first page holds (770 - 100 - 32) / 85, so 7 of them, and the second the
// other 6. No lines give no pages.
MissingPartsPlan MissingPartsPlan::make(const QList<PartLine>& lines, QSizeF printable) {
  MissingPartsPlan plan;
  plan.layout = MissingPartsLayout::forLineCount(lines.size());
  const qreal pitch = plan.layout.rowPitch();
  plan.firstPageRows = rowsThatFit(printable.height() - kHeaderAllowance - kFooterAllowance, pitch);
  plan.laterPageRows = rowsThatFit(printable.height() - kFooterAllowance, pitch);
  MissingPartsPageRows page;
  for (qsizetype start = 0; start < lines.size(); start += plan.layout.columns) {
    page.append(lines.mid(start, plan.layout.columns));
    const int capacity = plan.pages.isEmpty() ? plan.firstPageRows : plan.laterPageRows;
    if (page.size() == capacity) {
      plan.pages.append(page);
      page.clear();
    }
  }
  // Adds a last page that did not fill up. When the rows filled it exactly, `page` is empty and no
  // blank page follows.
  if (!page.isEmpty()) plan.pages.append(page);
  return plan;
}

QList<PartLine> missingPartsPrintOrder(QList<PartLine> lines) {
  PartLines::sortByColorThenName(lines);
  return lines;
}

qint64 MissingPartsDocument::totalMissing() const {
  qint64 total = 0;
  for (const auto& line : lines) {
    // Held at 0 or more, so that a surplus of one part does not hide the lack of another: 10
    // wanted with 4 owned and 3 wanted with 5 owned make 6, not 4.
    total += std::max<qint64>(0, qint64(line.quantity) - (quantityOwned ? quantityOwned(line) : 0));
  }
  return total;
}

void paintMissingPartsPage(QPainter& painter, QSizeF pageSize, const MissingPartsDocument& document,
                           const MissingPartsPlan& plan, int pageIndex) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  qreal y = kInset;
  if (pageIndex == 0) paintHeader(painter, pageSize.width(), document, y);
  const MissingPartsLayout& layout = plan.layout;
  const qreal gap = 4;
  // The width follows the column count, not the row's length, so a short last row stays at the
  // left in cells as wide as the others. On 523 points with 6 columns a cell is (523 - 32 - 20) /
  // 6 = 78.5 wide.
  const qreal cellWidth = (pageSize.width() - 2 * kInset - (layout.columns - 1) * gap) / layout.columns;
  for (const MissingPartsRow& row : plan.pages.value(pageIndex)) {
    for (qsizetype c = 0; c < row.size(); ++c) {
      const QRectF cell(kInset + c * (cellWidth + gap), y, cellWidth, layout.rowPitch() - layout.rowSpacing);
      paintCell(painter, cell, row[c], document, layout);
    }
    y += layout.rowPitch();
  }
  paintFooter(painter, pageSize, document, pageIndex + 1, int(plan.pages.size()));
  painter.restore();
}

bool printMissingParts(QPagedPaintDevice& device, const MissingPartsDocument& document) {
  // Checked before the device is touched, so an empty list starts no print job and no file.
  if (document.lines.isEmpty()) return false;
  // Set before painting begins and before paintRect is read, since the plan is cut for the area
  // within these margins.
  device.setPageMargins(QMarginsF(MissingPartsPlan::kMargin, MissingPartsPlan::kMargin, MissingPartsPlan::kMargin,
                                  MissingPartsPlan::kMargin),
                        QPageLayout::Point);
  const QSizeF printable = device.pageLayout().paintRect(QPageLayout::Point).size();
  const MissingPartsPlan plan = MissingPartsPlan::make(document.lines, printable);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // Draw in points whatever the device's resolution.
  const qreal scale = device.logicalDpiX() / 72.0;
  // At 1200 dpi a point becomes 1200 / 72 = 16.7 device pixels.
  painter.scale(scale, scale);
  for (int p = 0; p < plan.pages.size(); ++p) {
    // begin() has already opened the first page.
    if (p > 0) device.newPage();
    paintMissingPartsPage(painter, printable, document, plan, p);
  }
  return painter.end();
}

}  // namespace pellworth
