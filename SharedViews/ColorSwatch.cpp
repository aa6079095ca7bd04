#include "ColorSwatch.h"

#include "CachedShape.h"
#include "PlatformAdjustments.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>
#include <limits>

namespace pellworth {

namespace {

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

QColor colorFromHex(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
  quint64 value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) break;
    // The platform scanner saturates on overflow.
    value = value > (std::numeric_limits<quint64>::max() >> 4) ? std::numeric_limits<quint64>::max()
                                                               : (value << 4) | quint64(digit);
  }
  return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

namespace {

void paintNoColor(QPainter& painter, const QRectF& rect, qreal size) {
  painter.fillPath(
      [&] {
        QPainterPath disc;
        disc.addEllipse(rect);
        return disc;
      }(),
      QColor::fromRgbF(0.92f, 0.92f, 0.92f));
  const qreal step = size * 0.25;
  if (!(step > 0) || !std::isfinite(step)) return;
  const qreal reach = 2 * std::max(rect.width(), rect.height());
  painter.setPen(QPen(QColor::fromRgbF(0.72f, 0.72f, 0.72f), 1));
  for (qreal x = -reach; x <= reach; x += step) {
    painter.drawLine(QPointF(rect.left() + x, rect.top()), QPointF(rect.left() + x + reach, rect.top() + reach));
  }
}

void paintTransparent(QPainter& painter, const QRectF& rect, const QColor& colour) {
  QColor faint = colour;
  faint.setAlphaF(0.4f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(faint);
  painter.drawEllipse(rect);
  const qreal r = std::min(rect.width(), rect.height()) / 2;
  const QPointF c = rect.center();
  const QPointF triangle[] = {{c.x() - r, c.y() + r}, {c.x() + r, c.y() - r}, {c.x() - r, c.y() - r}};
  painter.setBrush(colour);
  painter.drawPolygon(triangle, 3);
}

// A colour that stands out from the window's or a list's ground by less than this gets an edge.
constexpr double kEdgedContrast = 1.5;

// Whether `colour` nearly vanishes on the ground it is drawn on (black and dark blue on a dark
// window, white on a light list).
bool needsEdge(const QColor& colour) {
  const QPalette palette = QApplication::palette();
  return contrastRatio(colour, palette.color(QPalette::Window)) < kEdgedContrast ||
         contrastRatio(colour, palette.color(QPalette::Base)) < kEdgedContrast;
}

void paintSwatch(QPainter& painter, const QRectF& rect, const QString& hexCode, bool isTransparent, bool isNoColor,
                 bool edged) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor outline = primaryForeground();
  outline.setAlphaF(edged ? 0.5f : 0.2f);
  const QPen outlinePen(outline, edged ? 1.0 : 0.5);
  if (!isNoColor && !isTransparent) {
    // A plain disc is its own shape: filled and outlined in one go, with no clip to set up (most
    // swatches are plain, and a list's first paint draws each of its colours once).
    painter.setPen(outlinePen);
    painter.setBrush(colorFromHex(hexCode));
    painter.drawEllipse(rect);
    painter.restore();
    return;
  }
  QPainterPath circle;
  circle.addEllipse(rect);
  painter.setClipPath(circle, Qt::IntersectClip);
  if (isNoColor) {
    paintNoColor(painter, rect, rect.width());
  } else {
    paintTransparent(painter, rect, colorFromHex(hexCode));
  }
  painter.setPen(outlinePen);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(rect);
  painter.restore();
}

}  // namespace

void paintColorSwatch(QPainter& painter, const QRectF& rect, const QString& hexCode, bool isTransparent,
                      bool isNoColor) {
  if (!(rect.width() > 0) || !(rect.height() > 0)) return;
  // A table or a chip strip shows the same few colours on many rows.
  const bool edged = !isNoColor && needsEdge(colorFromHex(hexCode));
  const QString look = QStringLiteral("swatch.%1.%2.%3.%4")
                           .arg(hexCode)
                           .arg(int(isTransparent) * 2 + int(isNoColor))
                           .arg(primaryForeground().rgba())
                           .arg(int(edged));
  paintCachedShape(painter, rect, look,
                   [&](QPainter& p, const QRectF& r) { paintSwatch(p, r, hexCode, isTransparent, isNoColor, edged); });
}

ColorSwatch::ColorSwatch(const QString& hexCode, qreal size, bool isTransparent, bool isNoColor, QWidget* parent)
    : QWidget(parent),
      hexCode_(hexCode),
      size_(std::isfinite(size) && size > 0 ? size : 0),
      isTransparent_(isTransparent),
      isNoColor_(isNoColor) {
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_TranslucentBackground);
}

QSize ColorSwatch::sizeHint() const {
  const int side = int(std::ceil(size_));
  return {side, side};
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintColorSwatch(painter, QRectF(0, 0, size_, size_), hexCode_, isTransparent_, isNoColor_);
}

}  // namespace pellworth
