#include "Views/Sets/CardPainting.h"

#include "CachedShape.h"
#include "PlatformAdjustments.h"
#include "SymbolPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace pellworth {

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
  QSizeF size = picture.deviceIndependentSize();
  size.scale(box.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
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
