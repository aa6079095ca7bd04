#include "CompletionRing.h"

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
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(QPointF(0, 0), QSizeF(size_, size_));
  const QRectF circle = frame.translated(QRectF(rect()).center() - frame.center());

  painter.setPen(QPen(quaternaryForeground(), kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawEllipse(circle);

  if (std::isfinite(fraction_) && fraction_ > 0) {
    const QColor colour = fraction_ >= 1 ? systemGreen() : systemOrange();
    painter.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    const double sweep = std::min(fraction_, 1.0) * 360.0;
    // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
    painter.drawArc(circle, 90 * 16, -int(std::lround(sweep * 16)));
  }

  painter.setPen(primaryForeground());
  painter.setFont(textStyleFont(TextStyle::caption2, true));
  painter.drawText(circle, Qt::AlignCenter, percentageText(fraction_));
}

}  // namespace pellworth
