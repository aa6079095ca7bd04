/*
 * Scales pictures, tests their transparency and cuts away their backgrounds. Both removals work on
 * a premultiplied RGBA copy, find the background by a colour fill from the border, blur a mask and
 * fade the pixels by it. The flood-fill removal inverts that fill into its mask, while the vision
 * one hands it to platform::foregroundMask and uses the mask that comes back. A null result means
 * that no cut-out could be made.
 */
#include "Images/ImageProcessing.h"

#include "Images/ImageCacheTrace.h"
#include "Imaging/ForegroundMask.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace pellworth::ImageProcessing {

namespace {

// This format stores the bytes as red, green, blue, alpha on every platform, which the offsets x *
// 4 to x * 4 + 3 below depend on.
constexpr QImage::Format kBitmapFormat = QImage::Format_RGBA8888_Premultiplied;
constexpr double kBackgroundDistanceSquared = 2809.0;  // 53²
constexpr int kMaskBlurSide = 5;

// The picture drawn over an all-zero bitmap of its pixel size; null when it has no pixels.
QImage bitmapOf(const QImage& image) {
  if (image.isNull() || image.width() < 1 || image.height() < 1) return {};
  QImage bitmap = image.convertToFormat(kBitmapFormat);
  bitmap.setDevicePixelRatio(1.0);
  return bitmap;
}

// Restores the pixel ratio that bitmapOf reset to 1, so the result reports the same logical size
// as the original.
QImage withSizeOf(QImage&& bitmap, const QImage& original) {
  bitmap.setDevicePixelRatio(original.devicePixelRatio());
  return std::move(bitmap);
}

struct MeanColour {
  double red = 0, green = 0, blue = 0;
};

// Averages four corner squares of up to 5 pixels a side. In a small picture the squares overlap
// and shared pixels count more than once, in the sum and in the divisor alike: a 3 × 20 bitmap
// gives side 3 and 36 samples. The bitmap must have pixels, or the divisor is zero;
// borderBackground checks that first.
MeanColour cornerMean(const QImage& bitmap) {
  const int width = bitmap.width(), height = bitmap.height();
  const int side = std::min({width, height, 5});
  const QPoint origins[] = {{0, 0}, {width - side, 0}, {0, height - side}, {width - side, height - side}};
  double red = 0, green = 0, blue = 0;
  for (const QPoint origin : origins) {
    for (int y = origin.y(); y < origin.y() + side; ++y) {
      const uchar* row = bitmap.constScanLine(y);
      for (int x = origin.x(); x < origin.x() + side; ++x) {
        red += row[x * 4];
        green += row[x * 4 + 1];
        blue += row[x * 4 + 2];
      }
    }
  }
  const double count = 4.0 * side * side;
  return {red / count, green / count, blue / count};
}

// Keeps premultiplied pixels where the mask is 255, clears them where it is 0 and scales
// colour by mask / 255 in between, the alpha becoming the mask value.
void applyMask(QImage& bitmap, const platform::PixelMask& mask) {
  const int width = bitmap.width();
  for (int y = 0; y < bitmap.height(); ++y) {
    uchar* row = bitmap.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t value = mask[static_cast<size_t>(y) * width + x];
      uchar* pixel = row + x * 4;
      if (value == 255) continue;
      if (value == 0) {
        std::fill_n(pixel, 4, 0);
        continue;
      }
      // An opaque red of 200 under mask 128 becomes 100 with alpha 128, which stays valid as
      // premultiplied colour.
      const double m = value / 255.0;
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uchar>(pixel[c] * m);
      pixel[3] = value;
    }
  }
}

}  // namespace

// Takes a size in pixels and drops fractions, so 79.9 becomes 79. When a side comes out below one
// pixel or the target cannot be allocated, the input is returned unscaled. A scaled result has a
// pixel ratio of 1.
QImage resized(const QImage& image, double width, double height) {
  if (image.isNull()) return image;
  const int pixelWidth = static_cast<int>(width);
  const int pixelHeight = static_cast<int>(height);
  if (pixelWidth < 1 || pixelHeight < 1) return image;
  QImage target(pixelWidth, pixelHeight, kBitmapFormat);
  if (target.isNull()) return image;
  target.fill(Qt::transparent);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  QImage source = image;
  source.setDevicePixelRatio(1.0);
  painter.drawImage(QRectF(0, 0, pixelWidth, pixelHeight), source);
  painter.end();
  return target;
}

// Keeps the proportions and also enlarges. The logical size sets the result's pixel count: 640 ×
// 320 pixels at ratio 2 measure 320 × 160, so a box of 80 × 60 gives scale 0.25 and 80 × 40
// pixels.
QImage fittedInto(const QImage& image, QSizeF box) {
  const QSizeF size = image.deviceIndependentSize();
  if (image.isNull() || size.width() <= 0 || size.height() <= 0) return image;
  const double scale = std::min(box.width() / size.width(), box.height() / size.height());
  return resized(image, size.width() * scale, size.height() * scale);
}

QImage shrunkInto(const QImage& image, QSizeF box) {
  const QSizeF size = image.deviceIndependentSize();
  if (size.width() > box.width() || size.height() > box.height()) return fittedInto(image, box);
  return image;
}

// One corner pixel that is not fully opaque is enough; callers take it to mean that the background
// is already gone.
bool hasTransparentCorners(const QImage& image) {
  if (image.isNull() || !image.hasAlphaChannel() || image.width() < 1 || image.height() < 1) return false;
  const int right = image.width() - 1, bottom = image.height() - 1;
  for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
    if (qAlpha(image.pixel(corner)) < 255) return true;
  }
  return false;
}

// Counts pixels with alpha above 10 and answers true when they make up less than a tenth: in a 100
// × 100 picture 999 is too few and 1000 is enough. A null image gives false, so callers test for
// null themselves.
bool isMostlyTransparent(const QImage& image) {
  if (image.isNull()) return false;
  if (image.width() < 1 || image.height() < 1) return true;
  const QImage bitmap = bitmapOf(image);
  if (bitmap.isNull()) return false;
  qint64 opaque = 0;
  for (int y = 0; y < bitmap.height(); ++y) {
    const uchar* row = bitmap.constScanLine(y);
    for (int x = 0; x < bitmap.width(); ++x) opaque += row[x * 4 + 3] > 10;
  }
  const qint64 pixels = qint64(bitmap.width()) * bitmap.height();
  const double fraction = double(opaque) / double(pixels);
  if (fraction >= 0.1) return false;
  imageCacheTrace(QStringLiteral("⚠️ isMostlyTransparent: only %1% opaque (%2/%3 pixels)")
                      .arg(int(fraction * 100))
                      .arg(opaque)
                      .arg(pixels));
  return true;
}

// Returns one byte per pixel, 1 for background reached from the border and 0 for the rest. An area
// of background colour enclosed by the subject is not reached and stays 0. The bitmap must be in
// the four-byte RGBA layout; an empty result means it had no pixels or too many for the 32-bit
// indexes.
std::vector<std::uint8_t> borderBackground(const QImage& bitmap) {
  enum : std::uint8_t { unvisited = 0, visited = 1, background = 2 };
  const int width = bitmap.width(), height = bitmap.height();
  const qint64 pixels = qint64(width) * height;
  if (bitmap.isNull() || width < 1 || height < 1 || pixels >= qint64(std::numeric_limits<std::int32_t>::max())) {
    return {};
  }
  const MeanColour mean = cornerMean(bitmap);
  // Rows of a 32-bit format are exactly width × 4 bytes, so a pixel index addresses the bits.
  const uchar* bits = bitmap.constBits();
  const auto isBackground = [&](std::uint32_t index) {
    const uchar* pixel = bits + size_t(index) * 4;
    const double dr = pixel[0] - mean.red, dg = pixel[1] - mean.green, db = pixel[2] - mean.blue;
    // Against a white mean, a grey of 225 gives 3 × 30² = 2700 and is background; 224 gives 3 ×
    // 31² = 2883 and is not.
    return dr * dr + dg * dg + db * db < kBackgroundDistanceSquared;
  };

  std::vector<std::uint8_t> state(static_cast<size_t>(pixels), unvisited);
  std::vector<std::uint32_t> queue;
  // Room for every pixel up front: only the pages the fill reaches are ever touched, and the
  // queue never moves.
  queue.reserve(static_cast<size_t>(pixels));
  // Marks a pixel before its neighbours are looked at, so each is colour-tested once and queued at
  // most once. That is why the reserved room suffices.
  const auto visit = [&](std::uint32_t index) {
    if (state[index] != unvisited) return;
    if (isBackground(index)) {
      state[index] = background;
      queue.push_back(index);
    } else {
      state[index] = visited;
    }
  };

  const auto at = [width](int x, int y) { return std::uint32_t(y) * std::uint32_t(width) + std::uint32_t(x); };
  for (int x = 0; x < width; ++x) {
    visit(at(x, 0));
    visit(at(x, height - 1));
  }
  for (int y = 1; y < height - 1; ++y) {
    visit(at(0, y));
    visit(at(width - 1, y));
  }
  // The queue grows during the walk, so its size is read anew each time and nothing is removed.
  for (size_t next = 0; next < queue.size(); ++next) {
    const std::uint32_t index = queue[next];
    const int x = int(index % width), y = int(index / width);
    // The edge tests stop a step from wrapping into another row: at width 10, index 20 is the
    // start of row 2 and index 19 the end of row 1.
    if (x > 0) visit(index - 1);
    if (x < width - 1) visit(index + 1);
    if (y > 0) visit(index - width);
    if (y < height - 1) visit(index + width);
  }

  for (std::uint8_t& s : state) s = std::uint8_t(s == background);
  return state;
}

QImage removeBackgroundWithFloodFill(const QImage& image) {
  QImage bitmap = bitmapOf(image);
  if (bitmap.isNull()) return {};
  platform::PixelMask mask = borderBackground(bitmap);
  if (mask.empty()) return {};
  // Turns the background flags into a keep mask: 1 becomes 0 and 0 becomes 255. The blur then
  // supplies the values in between that soften the edge.
  for (std::uint8_t& m : mask) m = m ? 0 : 255;
  const platform::PixelMask soft = platform::boxBlur(mask, bitmap.width(), bitmap.height(), kMaskBlurSide);
  if (soft.empty()) return {};
  applyMask(bitmap, soft);
  return withSizeOf(std::move(bitmap), image);
}

QImage removeBackgroundWithVision(const QImage& image) {
  QImage bitmap = bitmapOf(image);
  if (bitmap.isNull()) return {};
  const platform::PixelMask subject = platform::foregroundMask(bitmap, borderBackground(bitmap));
  if (subject.empty()) {
    imageCacheTrace(QStringLiteral("⚠️ Vision background removal failed: no foreground mask"));
    return {};
  }
  const platform::PixelMask soft = platform::boxBlur(subject, bitmap.width(), bitmap.height(), kMaskBlurSide);
  if (soft.empty()) return {};
  // Blending with the mask over a transparent background scales all four premultiplied
  // components, so partly transparent subjects keep their own alpha.
  const int width = bitmap.width();
  for (int y = 0; y < bitmap.height(); ++y) {
    uchar* row = bitmap.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t value = soft[static_cast<size_t>(y) * width + x];
      if (value == 255) continue;
      // The product is computed as int, so it does not overflow a byte. Alpha 100 under mask 128
      // becomes 50, where applyMask would set it to 128.
      for (int c = 0; c < 4; ++c) row[x * 4 + c] = static_cast<uchar>(row[x * 4 + c] * value / 255);
    }
  }
  return withSizeOf(std::move(bitmap), image);
}

// Any strategy other than vision gets the flood fill.
QImage removeBackground(const QImage& image, BackgroundRemovalStrategy strategy) {
  return strategy == BackgroundRemovalStrategy::vision ? removeBackgroundWithVision(image)
                                                       : removeBackgroundWithFloodFill(image);
}

}  // namespace pellworth::ImageProcessing
