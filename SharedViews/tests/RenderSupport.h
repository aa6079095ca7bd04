#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace pellworth::test {

// What `widget` draws on a transparent background, one pixel per point.
inline QImage rendered(QWidget& widget) {
  widget.ensurePolished();
  if (widget.size().isEmpty()) widget.resize(widget.sizeHint());
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

inline bool near(QColor a, QColor b, int tolerance = 12) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The colour at a point, un-premultiplied.
inline QColor at(const QImage& image, int x, int y) {
  return image.convertToFormat(QImage::Format_ARGB32).pixelColor(x, y);
}

inline bool contains(const QImage& image, QColor colour, int tolerance = 12) {
  const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (near(plain.pixelColor(x, y), colour, tolerance)) return true;
  return false;
}

}  // namespace pellworth::test
