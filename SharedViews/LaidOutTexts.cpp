#include "LaidOutTexts.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

#include <algorithm>
#include <functional>

namespace pellworth {

namespace {

// What a kept text is laid out from. `form`: 0 for a whole line, the elide mode plus one for a
// cut line, kCardName for a card's name, read in the application's direction.
struct TextKey {
  QString text;
  QFont font;
  int width = 0;
  int form = 0;
  Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
  friend bool operator==(const TextKey&, const TextKey&) = default;
};
constexpr int kCardName = 100;

size_t qHash(const TextKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.text, key.font, key.width, key.form, int(key.direction));
}

QStaticText prepared(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
  QStaticText laidOut(text);
  laidOut.setTextFormat(Qt::PlainText);
  QTextOption option;
  option.setTextDirection(direction);
  laidOut.setTextOption(option);
  laidOut.prepare(QTransform(), font);
  return laidOut;
}

// The lines of `key`, laid out by `layOut` when they are not kept. Never destroyed, so never after
// the fonts' application is gone.
QList<QStaticText> kept(const TextKey& key, const std::function<QList<QStaticText>()>& layOut) {
  if (!isMainThread()) return layOut();
  static auto* const texts = new QCache<TextKey, QList<QStaticText>>(kKeptLaidOutTexts);
  if (const QList<QStaticText>* found = texts->object(key)) return *found;
  const QList<QStaticText> lines = layOut();
  texts->insert(key, new QList<QStaticText>(lines));
  return lines;
}

}  // namespace

QStaticText laidOutText(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
  return kept({text, font, 0, 0, direction}, [&] { return QList<QStaticText>{prepared(text, font, direction)}; })
      .first();
}

QStaticText fittedText(const QString& text, const QFont& font, int room, Qt::TextElideMode mode,
                       Qt::LayoutDirection direction) {
  QStaticText whole = laidOutText(text, font, direction);
  if (whole.size().width() <= room) return whole;
  return kept({text, font, room, int(mode) + 1, direction},
              [&] {
                return QList<QStaticText>{prepared(QFontMetrics(font).elidedText(text, mode, room), font, direction)};
              })
      .first();
}

QStringList cardNameLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList lines;
  while (lines.size() < 2) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == 1) {
      lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
      break;
    }
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

QList<QStaticText> laidOutCardName(const QString& text, const QFont& font, int width) {
  return kept({text, font, width, kCardName}, [&] {
    QList<QStaticText> lines;
    for (const QString& line : cardNameLines(text, font, width))
      lines.append(prepared(line, font, QGuiApplication::layoutDirection()));
    return lines;
  });
}

void drawTextLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
  if (!drawsLaidOutTexts(painter)) {
    painter.drawText(box, int(alignment), text);
    return;
  }
  const QFont font = painter.font();
  const QStaticText laidOut = laidOutText(text, font, painter.layoutDirection());
  // Left and right swap in a right-to-left painter, as drawText swaps them.
  if (painter.layoutDirection() == Qt::RightToLeft && !(alignment & Qt::AlignAbsolute) &&
      (alignment & (Qt::AlignLeft | Qt::AlignRight)))
    alignment ^= Qt::AlignLeft | Qt::AlignRight;
  // Placed as drawText places its line: its height without the leading, which a static text
  // puts above its line.
  const QFontMetricsF metrics(font);
  const QSizeF size(laidOut.size().width(), metrics.ascent() + metrics.descent());
  QPointF at = box.topLeft();
  if (alignment & Qt::AlignRight) at.setX(box.right() - size.width());
  if (alignment & Qt::AlignHCenter) at.setX(box.left() + (box.width() - size.width()) / 2);
  if (alignment & Qt::AlignBottom) at.setY(box.bottom() - size.height());
  if (alignment & Qt::AlignVCenter) at.setY(box.top() + (box.height() - size.height()) / 2);
  // drawText cuts a text at the box's edges where it does not fit.
  const bool cut = !box.contains(QRectF(at, size));
  if (cut) {
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
  }
  painter.drawStaticText(at - QPointF(0, std::max<qreal>(0, metrics.leading())), laidOut);
  if (cut) painter.restore();
}

}  // namespace pellworth
