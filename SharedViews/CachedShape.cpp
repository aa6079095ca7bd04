#include "CachedShape.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>

#include <cmath>

namespace pellworth {

void paintCachedShape(QPainter& painter, const QRectF& rect, const QString& look,
                      const std::function<void(QPainter&, const QRectF&)>& draw) {
  const int device = painter.device()->devType();
  const bool onScreen = device == QInternal::Widget || device == QInternal::Pixmap || device == QInternal::Image;
  if (!onScreen || painter.transform().type() > QTransform::TxTranslate ||
      QThread::currentThread() != QCoreApplication::instance()->thread()) {
    draw(painter, rect);
    return;
  }
  const QPointF at = painter.transform().map(rect.topLeft());
  const QPointF whole(std::floor(at.x()), std::floor(at.y()));
  // The offset within the pixel in quarters, the size in quarter points, the ratio in hundredths.
  const int quarterX = qRound((at.x() - whole.x()) * 4);
  const int quarterY = qRound((at.y() - whole.y()) * 4);
  const qreal ratio = painter.device()->devicePixelRatioF();
  const quint64 geometry = (quint64(qRound(rect.width() * 4)) << 40) | (quint64(qRound(rect.height() * 4)) << 20) |
                           (quint64(quarterX) << 16) | (quint64(quarterY) << 12) | quint64(qRound(ratio * 100));
  const QString key = QStringLiteral("pellworth.shape.") + look + u'.' + QString::number(geometry);
  QPixmap shape;
  if (!QPixmapCache::find(key, &shape)) {
    const QPointF offset(quarterX / 4.0, quarterY / 4.0);
    const QSizeF size(std::ceil(offset.x() + rect.width()), std::ceil(offset.y() + rect.height()));
    shape = QPixmap((size * ratio).toSize());
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    draw(p, QRectF(offset, rect.size()));
    p.end();
    QPixmapCache::insert(key, shape);
  }
  painter.drawPixmap(rect.topLeft() - (at - whole), shape);
}

}  // namespace pellworth
