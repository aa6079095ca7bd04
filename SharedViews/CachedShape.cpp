#include "CachedShape.h"

#include "LaidOutTexts.h"
#include "RasterBands.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegion>

#include <array>
#include <cmath>

namespace pellworth {

namespace {

// Whether a picture made at device pixels can stand for drawing on this painter: where kept
// layouts can, and untransformed.
bool canCopy(const QPainter& painter) {
  return drawsLaidOutTexts(painter) && painter.transform().type() <= QTransform::TxTranslate;
}

// What every shape may draw from besides its look: the application's font (text styles and symbol
// sizes follow it) and palette (the foreground and background colours).
QString appearance() {
  static QFont font;
  static QString fontKey;
  if (fontKey.isEmpty() || QApplication::font() != font) {
    font = QApplication::font();
    fontKey = font.key();
  }
  return fontKey + u'.' + QString::number(QApplication::palette().cacheKey());
}

// The kept picture of `look` drawn at `size` and `offset` within its first pixel.
QPixmap cachedPicture(const QString& look, const QSizeF& size, const QPointF& offset, qreal ratio,
                      const std::function<void(QPainter&, const QRectF&)>& draw) {
  // The offset within the pixel in quarters, the size in quarter points, the ratio in hundredths.
  const quint64 geometry = (quint64(qRound(size.width() * 4)) << 40) | (quint64(qRound(size.height() * 4)) << 20) |
                           (quint64(qRound(offset.x() * 4)) << 16) | (quint64(qRound(offset.y() * 4)) << 12) |
                           quint64(qRound(ratio * 100));
  const QString key =
      QStringLiteral("pellworth.shape.") + look + u'.' + QString::number(geometry) + u'.' + appearance();
  QPixmap shape;
  if (!QPixmapCache::find(key, &shape)) {
    const QSizeF whole(std::ceil(offset.x() + size.width()), std::ceil(offset.y() + size.height()));
    shape = QPixmap((whole * ratio).toSize());
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    draw(p, QRectF(offset, size));
    p.end();
    QPixmapCache::insert(key, shape);
  }
  return shape;
}

}  // namespace

void paintCachedShape(QPainter& painter, const QRectF& rect, const QString& look,
                      const std::function<void(QPainter&, const QRectF&)>& draw) {
  if (!canCopy(painter)) {
    draw(painter, rect);
    return;
  }
  const QPointF at = painter.transform().map(rect.topLeft());
  const QPointF whole(std::floor(at.x()), std::floor(at.y()));
  const QPointF offset(qRound((at.x() - whole.x()) * 4) / 4.0, qRound((at.y() - whole.y()) * 4) / 4.0);
  const qreal ratio = painter.device()->devicePixelRatioF();
  const QPixmap shape = cachedPicture(look, rect.size(), offset, ratio, draw);
  const QPointF origin = rect.topLeft() - (at - whole);
  if (shape.height() < kSplitRows) {
    painter.drawPixmap(origin, shape);
    return;
  }
  // A tall picture is copied in bands, for the same reason frames are filled in bands.
  const QRegion reached = painter.paintEngine() ? painter.paintEngine()->systemClip() : QRegion();
  const QTransform toDevice = painter.deviceTransform();
  for (int row = 0; row < shape.height(); row += kBandRows) {
    const QRectF source(0, row, shape.width(), std::min(kBandRows, shape.height() - row));
    const QRectF target(origin + source.topLeft() / ratio, source.size() / ratio);
    if (!reached.isEmpty() && !reached.intersects(toDevice.mapRect(target).toAlignedRect())) continue;
    painter.drawPixmap(target, shape, source);
  }
}

namespace {

// A frame's picture read once: the colour of its inside and, across each edge from the outside in
// (top, bottom, left, right), runs of device pixels of one colour, each with the depth it ends at.
struct FrameColours {
  QColor inside;
  std::array<QList<std::pair<int, QColor>>, 4> edges;
};

const FrameColours& frameColours(const QPixmap& sample, int corner, qreal ratio) {
  static QHash<qint64, FrameColours> read;
  auto known = read.constFind(sample.cacheKey());
  if (known != read.cend()) return *known;
  if (read.size() >= 256) read.clear();
  const QImage image = sample.toImage();
  const int depth = qRound(corner * ratio);
  const auto colour = [&image](int x, int y) { return QColor::fromRgba(qUnpremultiply(image.pixel(x, y))); };
  FrameColours colours;
  colours.inside = colour(depth, depth);
  const int last = image.width() - 1;
  const std::function<QColor(int)> across[] = {
      [&](int i) { return colour(depth, i); }, [&](int i) { return colour(depth, last - i); },
      [&](int i) { return colour(i, depth); }, [&](int i) { return colour(last - i, depth); }};
  for (int edge = 0; edge < 4; ++edge) {
    for (int i = 0; i < depth; ++i) {
      const QColor pixel = across[edge](i);
      auto& runs = colours.edges[std::size_t(edge)];
      if (!runs.isEmpty() && runs.last().second == pixel)
        runs.last().first = i + 1;
      else
        runs.append({i + 1, pixel});
    }
  }
  return *read.insert(sample.cacheKey(), colours);
}

}  // namespace

void paintCachedFrame(QPainter& painter, const QRectF& rect, const QString& look, int corner,
                      const std::function<void(QPainter&, const QRectF&)>& draw) {
  const QPointF at = canCopy(painter) ? painter.transform().map(rect.topLeft()) : QPointF(0.5, 0.5);
  const qreal ratio = painter.device()->devicePixelRatioF();
  const bool whole = at == QPointF(std::round(at.x()), std::round(at.y())) && rect.size() == rect.size().toSize() &&
                     ratio == std::round(ratio);
  // Small frames, and frames off the pixel grid, are kept whole (or drawn directly off the screen).
  if (!whole || rect.width() <= 2 * corner + 1 || rect.height() <= 2 * corner + 1) {
    paintCachedShape(painter, rect, look, draw);
    return;
  }
  // The shape at its smallest: its corners are copied; its edges and inside repeat one pixel
  // along the frame and are filled with their colours, only where the repaint reaches.
  const int side = 2 * corner + 1;
  const QPixmap sample = cachedPicture(look, QSizeF(side, side), {}, ratio, draw);
  const FrameColours& colours = frameColours(sample, corner, ratio);
  const QRegion reached = painter.paintEngine() ? painter.paintEngine()->systemClip() : QRegion();
  const QTransform toDevice = painter.deviceTransform();
  // See-through fills go in bands (see kSplitRows).
  const auto fill = [&](const QRectF& target, const QColor& colour) {
    if (colour.alpha() == 0 || target.isEmpty()) return;
    const int rows = qRound(target.height() * ratio);
    const int band = colour.alpha() == 255 ? rows : kBandRows;
    for (int row = 0; row < rows; row += band) {
      const QRectF piece(target.left(), target.top() + row / ratio, target.width(), std::min(band, rows - row) / ratio);
      if (!reached.isEmpty() && !reached.intersects(toDevice.mapRect(piece).toAlignedRect())) continue;
      painter.fillRect(piece, colour);
    }
  };
  const qreal left = rect.left();
  const qreal top = rect.top();
  const qreal right = rect.right();
  const qreal bottom = rect.bottom();
  const qreal across = rect.width() - 2 * corner;
  const qreal down = rect.height() - 2 * corner;
  const QPointF corners[] = {
      {left, top}, {right - corner, top}, {left, bottom - corner}, {right - corner, bottom - corner}};
  const QPointF sources[] = {{0, 0}, {corner + 1.0, 0}, {0, corner + 1.0}, {corner + 1.0, corner + 1.0}};
  for (int i = 0; i < 4; ++i) {
    const QRectF target(corners[i], QSizeF(corner, corner));
    if (!reached.isEmpty() && !reached.intersects(toDevice.mapRect(target).toAlignedRect())) continue;
    painter.drawPixmap(corners[i], sample, QRectF(sources[i] * ratio, QSizeF(corner, corner) * ratio));
  }
  int from = 0;
  for (const auto& [to, colour] : colours.edges[0]) {
    fill(QRectF(left + corner, top + from / ratio, across, (to - from) / ratio), colour);
    from = to;
  }
  from = 0;
  for (const auto& [to, colour] : colours.edges[1]) {
    fill(QRectF(left + corner, bottom - to / ratio, across, (to - from) / ratio), colour);
    from = to;
  }
  from = 0;
  for (const auto& [to, colour] : colours.edges[2]) {
    fill(QRectF(left + from / ratio, top + corner, (to - from) / ratio, down), colour);
    from = to;
  }
  from = 0;
  for (const auto& [to, colour] : colours.edges[3]) {
    fill(QRectF(right - to / ratio, top + corner, (to - from) / ratio, down), colour);
    from = to;
  }
  fill(QRectF(left + corner, top + corner, across, down), colours.inside);
}

}  // namespace pellworth
