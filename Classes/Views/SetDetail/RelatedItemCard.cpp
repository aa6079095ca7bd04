/*
 * Lays out and paints one card without a widget behind it, so a caller can measure, hit-test and
 * draw many cards from plain content values. Layout flows from a single content width: the picture
 * takes a 4:3 area, then come a fixed two-line name slot and one identifier line, and the drawing
 * functions take their rectangles from the same geometry. Painting is split in two, box with
 * picture and texts, so the picture can be redrawn without laying out text again. The name is
 * fitted beforehand and handed in, which lets the caller keep the result.
 */
#include "Views/SetDetail/RelatedItemCard.h"

#include "BrickImage.h"
#include "CachedShape.h"
#include "PlatformAdjustments.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace pellworth {

// Tries the whole text first, then runs a binary search over the number of characters kept. The
// search relies on a longer start never taking fewer lines than a shorter one. If not even one
// character fits, the result is the ellipsis alone.
QString RelatedItemCard::twoLineText(const QString& text, const QFontMetrics& metrics, int width) {
  const auto fits = [&](const QString& candidate) {
    // The measuring rectangle is practically endless in height, so only the width forces wrapping
    // and the resulting height tells how many lines were needed.
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, candidate).height() <=
           2 * metrics.lineSpacing();
  };
  if (fits(text)) return text;
  // The longest start of the text that fits with an ellipsis after it.
  qsizetype low = 0;
  qsizetype high = text.size();
  while (low < high) {
    // Rounds up so that each pass shrinks the range: with low 3 and high 4 it tests 4, while
    // rounding down would test 3 and, if that fits, repeat forever.
    const qsizetype middle = (low + high + 1) / 2;
    if (fits(text.left(middle).trimmed() + QChar(0x2026))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return text.left(low).trimmed() + QChar(0x2026);
}

// The number follows the user's locale, so 1500 copies read "1,500x" in US English.
QString RelatedItemCard::badgeText(int quantity) {
  return quantity < 2 ? QString() : QLocale().toString(quantity) + QLatin1Char('x');
}

namespace {

constexpr int kMargin = 6;
constexpr int kSpacing = 6;

QFont nameFont() { return textStyleFont(TextStyle::caption); }

QFont identifierFont() {
  QFont mono = textStyleFont(TextStyle::caption2);
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("monospace"));
  return mono;
}

QFont badgeFont() { return textStyleFont(TextStyle::caption2, true); }

// Two units of slack over two line spacings. It depends on the font alone, which keeps short and
// long names at the same card height.
int nameHeight() { return QFontMetrics(nameFont()).lineSpacing() * 2 + 2; }

int pictureHeight(int width) { return qRound(width * 3.0 / 4.0); }

}  // namespace

// Must measure with the font that paintTexts draws with, or the name could wrap onto a third line.
QString RelatedItemCard::fittedName(const Content& content) {
  return twoLineText(content.name, QFontMetrics(nameFont()), content.width);
}

// A content width of 120 gives a card 132 wide, with a picture 90 high.
QSize RelatedItemCard::size(int width) {
  return {width + 2 * kMargin, kMargin + pictureHeight(width) + kSpacing + nameHeight() + kSpacing +
                                   QFontMetrics(identifierFont()).lineSpacing() + kMargin};
}

QRect RelatedItemCard::pictureRect(const QPoint& origin, int width) {
  return {origin + QPoint(kMargin, kMargin), QSize(width, pictureHeight(width))};
}

// Starts below the picture's gap and ends at the bottom margin, which leaves exactly the name
// slot, one gap and the identifier line.
QRect RelatedItemCard::textRect(const QPoint& origin, int width) {
  const int top = kMargin + pictureHeight(width) + kSpacing;
  return {origin + QPoint(kMargin, top), QSize(width, size(width).height() - top - kMargin)};
}

void RelatedItemCard::paint(QPainter& painter, const QPoint& origin, const Content& content, const Picture& picture,
                            bool focused, const QPalette& palette) {
  // Every card of a row repeats its rounded box: drawn once per look and copied.
  const QColor fill = platformControlBackground();
  const QColor outline = focused ? accentColor() : QColor();
  // The key has to hold whatever changes the drawn frame. An rgba value is unsigned, so -1 for "no
  // outline" can't collide with a real colour.
  const QString look =
      QStringLiteral("relatedCard.%1.%2").arg(fill.rgba()).arg(outline.isValid() ? qint64(outline.rgba()) : qint64(-1));
  paintCachedFrame(painter, QRectF(QRect(origin, size(content.width))), look, 10, [&](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    p.fillPath(path, fill);
    if (!outline.isValid()) return;
    p.setPen(QPen(outline, 2));
    p.drawPath(path);
  });

  const QRect pictureArea = pictureRect(origin, content.width);
  paintCardTile(painter, QRectF(pictureArea), picture.image, picture.loading, picture.spinnerPhase);

  const QString badge = badgeText(content.quantity);
  if (badge.isEmpty()) return;
  // The quantity over the picture's corner.
  painter.save();
  painter.setFont(badgeFont());
  const QFontMetrics metrics = painter.fontMetrics();
  const QSize badgeSize(metrics.horizontalAdvance(badge) + 8, metrics.height() + 2);
  // QRect::right() is one less than the true edge, so the 1 added puts the badge flush with the
  // picture's right side.
  const QRect badgeBox(QPoint(pictureArea.right() + 1 - badgeSize.width(), pictureArea.top()), badgeSize);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(128, 128, 128, 89));
  painter.drawRoundedRect(QRectF(badgeBox), 7, 7);
  painter.setPen(palette.color(QPalette::WindowText));
  painter.drawText(badgeBox, Qt::AlignCenter, badge);
  painter.restore();
}

void RelatedItemCard::paintTexts(QPainter& painter, const QPoint& origin, const Content& content,
                                 const QString& fittedName, const QPalette& palette) {
  painter.save();
  const QRect texts = textRect(origin, content.width);
  const QRect names(texts.topLeft(), QSize(texts.width(), nameHeight()));
  painter.setFont(nameFont());
  painter.setPen(palette.color(QPalette::WindowText));
  painter.drawText(names, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, fittedName);

  painter.setFont(identifierFont());
  // Halfway to the primary text: thin digits this small read as a lighter shade than they are.
  const QColor secondary = secondaryForeground();
  const QColor primary = primaryForeground();
  painter.setPen(QColor::fromRgbF((secondary.redF() + primary.redF()) / 2, (secondary.greenF() + primary.greenF()) / 2,
                                  (secondary.blueF() + primary.blueF()) / 2));
  // Placed from the full name slot and not from the drawn text, so identifiers line up across a
  // row even beside one-line names.
  painter.drawText(
      QRect(names.left(), names.bottom() + 1 + kSpacing, names.width(), painter.fontMetrics().lineSpacing()),
      Qt::AlignLeft | Qt::AlignTop, content.identifier);
  painter.restore();
}

}  // namespace pellworth
