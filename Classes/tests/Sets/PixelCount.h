#pragma once

#include <QAbstractItemDelegate>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cstdlib>

namespace pellworth::test {

// How many pixels of `area` (all of the image when empty) pass `test`.
template <typename Test>
int countPixels(const QImage& image, Test test, QRect area = {}) {
  if (area.isEmpty()) area = image.rect();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixelColor(x, y)) ? 1 : 0;
  }
  return count;
}

// How many pixels of two images of one size lie more than `tolerance` apart in a stored channel.
inline int differingPixels(const QImage& a, const QImage& b, int tolerance) {
  const auto apart = [tolerance](QRgb p, QRgb q) {
    for (const int shift : {0, 8, 16, 24}) {
      if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > tolerance) return true;
    }
    return false;
  };
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += apart(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// One cell of `index` painted by `delegate` on white.
inline QImage paintedCell(const QAbstractItemDelegate& delegate, const QModelIndex& index, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  option.state = QStyle::State_Enabled;
  delegate.paint(&painter, option, index);
  return image;
}

inline bool isYellow(const QColor& c) { return c.red() > 200 && c.green() > 160 && c.blue() < 80; }
inline bool isGreen(const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 20; }

}  // namespace pellworth::test
