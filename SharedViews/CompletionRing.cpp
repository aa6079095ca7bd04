#include "CompletionRing.h"

#include "CachedShape.h"
#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QPainter>

#include <cmath>

namespace pellworth {

namespace {

constexpr qreal kLineWidth = 3;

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
  const double percent = std::trunc(fraction * 100);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(percent) || percent >= 9223372036854775808.0 || percent < -9223372036854775808.0) {
    return QStringLiteral("–");
  }
  return localizedFormat(QStringLiteral("%lld%%"), {QVariant::fromValue(static_cast<qint64>(percent))});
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
  const QColor track = quaternaryForeground();
  const QColor colour = fraction_ >= 1 ? systemGreen() : systemOrange();
  // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
  const int sweep = std::isfinite(fraction_) && fraction_ > 0 ? -int(std::lround(std::min(fraction_, 1.0) * 360.0 * 16))
                                                              : 0;
  // Kept as a picture per look: stroked anew, a ring's antialiased edges were blended on Qt's
  // thread pool while the window waited.
  const QString look =
      QStringLiteral("completionRing.%1.%2.%3").arg(track.rgba(), 0, 16).arg(colour.rgba(), 0, 16).arg(sweep);
  const qreal half = kLineWidth / 2;
  paintCachedShape(painter, circle.adjusted(-half, -half, half, half), look,
                   [=](QPainter& on, const QRectF& outer) {
                     const QRectF ring = outer.adjusted(half, half, -half, -half);
                     on.setRenderHint(QPainter::Antialiasing);
                     on.setPen(QPen(track, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                     on.drawEllipse(ring);
                     if (sweep == 0) return;
                     on.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
                     on.drawArc(ring, 90 * 16, sweep);
                   });

  painter.setPen(primaryForeground());
  painter.setFont(textStyleFont(TextStyle::caption2, true));
  painter.drawText(circle, Qt::AlignCenter, percentageText(fraction_));
}

}  // namespace pellworth
