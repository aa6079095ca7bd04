#include "CompletionRing.h"

#include "CachedShape.h"
#include "LaidOutTexts.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "RasterBands.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace pellworth {

namespace {

constexpr qreal kLineWidth = 3;

// How much of a pixel a line of `width` covers whose middle lies `distance` from the pixel's centre.
float covered(double distance, double width) { return float(std::clamp(width / 2 + 0.5 - distance, 0.0, 1.0)); }

// The ring worked out pixel by pixel, at device pixels: its track all round, and over it the arc
// clockwise from the top through `sweepDegrees` with round ends. Qt's raster engine blends more
// than 95 spans on its global pool and waits for it, and a ring stroked with antialiasing has that
// many at any size, so making its picture made the window wait for that pool.
QImage ringPicture(QSize pixels, QPointF centre, double radius, double width, QColor track, QColor arc,
                   double sweepDegrees) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  const double sweep = std::clamp(sweepDegrees, 0.0, 360.0) * M_PI / 180;
  const QPointF ends[] = {centre + QPointF(0, -radius),
                          centre + QPointF(std::sin(sweep) * radius, -std::cos(sweep) * radius)};
  const auto premultiplied = [](QColor colour, float coverage) {
    const float alpha = float(colour.alphaF()) * coverage;
    return std::array<float, 4>{alpha, float(colour.redF()) * alpha, float(colour.greenF()) * alpha,
                                float(colour.blueF()) * alpha};
  };
  for (int y = 0; y < pixels.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      const QPointF at = QPointF(x + 0.5, y + 0.5) - centre;
      const float onCircle = covered(std::abs(std::hypot(at.x(), at.y()) - radius), width);
      float onArc = 0;
      if (sweep > 0) {
        double angle = std::atan2(at.x(), -at.y());  // clockwise from the top
        if (angle < 0) angle += 2 * M_PI;
        if (angle <= sweep) onArc = onCircle;
        for (const QPointF& end : ends) {
          const QPointF fromEnd = QPointF(x + 0.5, y + 0.5) - end;
          onArc = std::max(onArc, covered(std::hypot(fromEnd.x(), fromEnd.y()), width));
        }
      }
      const auto under = premultiplied(track, onCircle);
      const auto over = premultiplied(arc, onArc);
      std::array<float, 4> out{};
      for (std::size_t i = 0; i < 4; ++i) out[i] = over[i] + under[i] * (1 - over[0]);
      const auto byte = [](float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); };
      line[x] = qRgba(byte(out[1]), byte(out[2]), byte(out[3]), byte(out[0]));
    }
  }
  return image;
}

}  // namespace

CompletionRing::CompletionRing(double fraction, qreal size, QWidget* parent)
    : QWidget(parent), fraction_(fraction), size_(std::isfinite(size) && size > 0 ? size : 0) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
}

void CompletionRing::setFraction(double fraction) {
  if (fraction == fraction_) return;
  fraction_ = fraction;
  update();
}

QString CompletionRing::percentageText(double fraction) {
  const double magnitude = std::abs(fraction);
  double percent = std::trunc(magnitude * 100);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(percent) || percent >= 9223372036854775808.0) return QStringLiteral("–");
  // The product is rounded: 0.29 × 100 is 28.999…, and a share just short of 1 may come out as
  // 100. The whole percentage is the largest whose share does not exceed the fraction, so a share
  // short of all never reads as all.
  if (percent < 9007199254740992.0) {
    if ((percent + 1) / 100 <= magnitude) percent += 1;
    else if (percent > 0 && percent / 100 > magnitude) percent -= 1;
  }
  // Nor does a share above none read as none: 1 of 1,882 pieces is 1%.
  if (percent == 0 && magnitude > 0) percent = 1;
  const qint64 whole = static_cast<qint64>(percent);
  return localizedFormat(QStringLiteral("%lld%%"), {QVariant::fromValue(fraction < 0 ? -whole : whole)});
}

QSize CompletionRing::sizeHint() const {
  // The strokes are centred on the outline, so half a line lies outside the frame.
  const int side = int(std::ceil(size_ + kLineWidth));
  return {side, side};
}

void CompletionRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF frame(QPointF(0, 0), QSizeF(size_, size_));
  const QRectF circle = frame.translated(QRectF(rect()).center() - frame.center());
  paintRing(painter, circle, fraction_);
  painter.setPen(primaryForeground());
  painter.setFont(textStyleFont(TextStyle::caption2, true));
  painter.drawText(circle, Qt::AlignCenter, percentageText(fraction_));
}

void CompletionRing::paintRing(QPainter& painter, const QRectF& circle, double fraction) {
  const QColor track = quaternaryForeground();
  const QColor colour = fraction >= 1 ? systemGreen() : systemOrange();
  // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
  const int sweep = std::isfinite(fraction) && fraction > 0 ? -int(std::lround(std::min(fraction, 1.0) * 360.0 * 16))
                                                            : 0;
  // Kept as a picture per look, so a repaint only copies it.
  const QString look =
      QStringLiteral("completionRing.%1.%2.%3").arg(track.rgba(), 0, 16).arg(colour.rgba(), 0, 16).arg(sweep);
  const qreal half = kLineWidth / 2;
  paintCachedShape(painter, circle.adjusted(-half, -half, half, half), look,
                   [=](QPainter& on, const QRectF& outer) {
                     const QRectF ring = outer.adjusted(half, half, -half, -half);
                     if (!drawsLaidOutTexts(on) || on.transform().type() > QTransform::TxTranslate) {
                       // A print, or scaled or turned: stroked, at the device's own resolution.
                       on.setRenderHint(QPainter::Antialiasing);
                       on.setPen(QPen(track, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                       on.drawEllipse(ring);
                       if (sweep == 0) return;
                       on.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
                       on.drawArc(ring, 90 * 16, sweep);
                       return;
                     }
                     const qreal ratio = on.device()->devicePixelRatioF();
                     const QRectF device = on.transform().mapRect(outer);
                     const QRect pixels(QPoint(int(std::floor(device.left() * ratio)), int(std::floor(device.top() * ratio))),
                                        QPoint(int(std::ceil(device.right() * ratio)) - 1,
                                               int(std::ceil(device.bottom() * ratio)) - 1));
                     const QImage picture =
                         ringPicture(pixels.size(), device.center() * ratio - QPointF(pixels.topLeft()),
                                     ring.width() / 2 * ratio, kLineWidth * ratio, track, colour, -sweep / 16.0);
                     // Copied in bands, short enough for the painting thread to blend alone.
                     const QPointF origin = on.transform().inverted().map(QPointF(pixels.topLeft()) / ratio);
                     for (int row = 0; row < pixels.height(); row += kBandRows) {
                       const QRect band(0, row, pixels.width(), std::min(kBandRows, pixels.height() - row));
                       on.drawImage(QRectF(origin + QPointF(band.topLeft()) / ratio, QSizeF(band.size()) / ratio),
                                    picture, band);
                     }
                   });
}

}  // namespace pellworth
