#include "Views/Sets/CardPainting.h"

#include "BrickImage.h"
#include "CachedShape.h"
#include "LaidOutTexts.h"
#include "PlatformAdjustments.h"
#include "SymbolPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pellworth {

void paintCardName(QPainter& painter, const QPointF& topLeft, qreal width, const QString& name, const QFont& font,
                   Qt::Alignment alignment) {
  const bool centred = alignment & Qt::AlignHCenter;
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const qreal lineSpacing = metrics.lineSpacing();
  if (!drawsLaidOutTexts(painter)) {
    qreal y = topLeft.y();
    for (const QString& line : cardNameLines(name, font, int(width))) {
      painter.drawText(QRectF(topLeft.x(), y, width, lineSpacing),
                       (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, line);
      y += lineSpacing;
    }
    return;
  }
  // A grid paints every card in view again each time a picture arrives or it scrolls.
  const qreal inset = (lineSpacing - (metrics.ascent() + metrics.descent())) / 2;  // from a line's top to its text's
  qreal y = topLeft.y();
  for (const QStaticText& text : laidOutCardName(name, font, int(width))) {
    // A word wider than the line is cut at the line's end, as a text drawn in its rectangle is.
    const bool cut = text.size().width() > width;
    if (cut) {
      painter.save();
      painter.setClipRect(QRectF(topLeft.x(), y, width, lineSpacing), Qt::IntersectClip);
    }
    const qreal indent = centred && !cut ? (width - text.size().width()) / 2 : 0;
    painter.drawStaticText(QPointF(topLeft.x() + indent, y + inset), text);
    if (cut) painter.restore();
    y += lineSpacing;
  }
}

void paintCardBackground(QPainter& painter, const QRectF& card, qreal cornerRadius, bool selected) {
  QPainterPath background;
  background.addRoundedRect(card, cornerRadius, cornerRadius);
  QColor fill = accentColor();
  fill.setAlphaF(0.1f);
  painter.fillPath(background, selected ? fill : platformControlBackground());
  if (selected) painter.strokePath(background, QPen(accentColor(), 2));
}

void paintCardPicture(QPainter& painter, const QRectF& box, const QImage& picture) {
  if (picture.isNull()) {
    // Every card waiting for or missing its picture shows this tile: copied from a kept picture.
    const QColor tile = quaternaryForeground();
    const QColor symbol = secondaryForeground();
    const QPainter::RenderHints hints = painter.renderHints();
    const QString look =
        QStringLiteral("cardPictureTile.%1.%2.%3").arg(tile.rgba(), 0, 16).arg(symbol.rgba(), 0, 16).arg(int(hints));
    paintCachedShape(painter, box, look, [=](QPainter& on, const QRectF& rect) {
      on.setRenderHints(hints);
      QPainterPath path;
      path.addRoundedRect(rect, 6, 6);
      on.fillPath(path, tile);
      const qreal side = std::min(rect.width(), rect.height()) * 0.3;
      paintSymbol(on, Symbol::photo, QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), symbol);
    });
    return;
  }
  // One fitted to the box the card had before is scaled until the picture fitted again arrives.
  drawFittedPicture(painter, picture, box);
}

QColor cardBadgeMaterial() {
  QColor material = platformControlBackground();
  material.setAlphaF(0.92f);
  return material;
}

QRectF paintCapsuleBadge(QPainter& painter, const QPointF& topTrailing, const QString& text, const QFont& font,
                         const QSizeF& padding) {
  const QFontMetricsF metrics(font);
  const QSizeF size(metrics.horizontalAdvance(text) + 2 * padding.width(), metrics.height() + 2 * padding.height());
  const QRectF capsule(topTrailing.x() - size.width(), topTrailing.y(), size.width(), size.height());
  QPainterPath path;
  path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
  painter.fillPath(path, cardBadgeMaterial());
  painter.setFont(font);
  painter.setPen(primaryForeground());
  painter.drawText(capsule, Qt::AlignCenter, text);
  return capsule;
}

}  // namespace pellworth
