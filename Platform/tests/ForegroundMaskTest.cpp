/*
 * Checks foregroundMask on a drawn product photo and boxBlur on planes small enough to work out by
 * hand. Masks hold one byte per pixel in row order, so (x, y) is at y * width + x. In the input
 * mask 1 marks known background; in the result 255 is subject and 0 is background. Both functions
 * answer input they cannot use with an empty mask.
 */
#include "Imaging/ForegroundMask.h"

#include <gtest/gtest.h>
#include <QPainter>

#include <cmath>

using pellworth::platform::boxBlur;
using pellworth::platform::foregroundMask;
using pellworth::platform::PixelMask;

namespace {

// A plain light background with a darker disc in the middle, a little noise on both.
QImage productPhoto(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(246, 246, 244));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(180, 30, 30));
  painter.drawEllipse(QPointF(width / 2.0, height / 2.0), width / 4.0, height / 4.0);
  painter.end();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QColor c = image.pixelColor(x, y);
      // Gives a repeatable offset from -2 to 2, the same for all three channels, so brightness
      // varies but the colour hardly does: pixel (1, 1) gets 20 % 5 - 2 = -2.
      const int n = ((x * 7 + y * 13) % 5) - 2;
      image.setPixelColor(
          x, y, QColor(qBound(0, c.red() + n, 255), qBound(0, c.green() + n, 255), qBound(0, c.blue() + n, 255)));
    }
  }
  return image;
}

PixelMask borderRing(int width, int height, int thickness) {
  PixelMask ring(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x < thickness || y < thickness || x >= width - thickness || y >= height - thickness) {
        ring[static_cast<size_t>(y) * width + x] = 1;
      }
    }
  }
  return ring;
}

}  // namespace

TEST(ForegroundMask, GrowsTheKnownBackgroundAroundTheSubject) {
  for (const QSize size : {QSize(120, 90), QSize(800, 600)}) {
    const int w = size.width(), h = size.height();
    const PixelMask mask = foregroundMask(productPhoto(w, h), borderRing(w, h, 3));
    ASSERT_EQ(mask.size(), static_cast<size_t>(w) * h) << w;
    const auto at = [&](int x, int y) { return mask[static_cast<size_t>(y) * w + x]; };
    EXPECT_EQ(at(w / 2, h / 2), 255) << "subject centre";
    // At 120 × 90 this is (12, 9), outside the ring of 3 pixels, so the background must have grown
    // to reach it.
    EXPECT_EQ(at(w / 10, h / 10), 0) << "background inside the ring";
    EXPECT_EQ(at(w - 1 - w / 10, h / 2), 0) << "background beside the subject";
    int subject = 0;
    for (auto b : mask) subject += b == 255;
    // The area of an ellipse with half-axes w/4 and h/4. At 120 × 90 that is about 2121 pixels,
    // and the mask may differ by a tenth.
    const double expected = M_PI * (w / 4.0) * (h / 4.0);
    EXPECT_NEAR(subject / expected, 1.0, 0.1) << w;
  }
}

// In turn: no background marked, nothing but background, a mask whose size does not match the
// image, and no image at all.
TEST(ForegroundMask, CannotRunWithoutBothSides) {
  const QImage image = productPhoto(40, 30);
  EXPECT_TRUE(foregroundMask(image, PixelMask(40 * 30, 0)).empty());
  EXPECT_TRUE(foregroundMask(image, PixelMask(40 * 30, 1)).empty());
  EXPECT_TRUE(foregroundMask(image, PixelMask(10, 1)).empty());
  EXPECT_TRUE(foregroundMask(QImage(), PixelMask()).empty());
}

TEST(BoxBlur, AveragesWithExtendedEdgesAndRounds) {
  // A single set byte in a 7 × 7 plane: every box that covers it averages 255 / 25 = 10.2.
  PixelMask plane(49, 0);
  plane[3 * 7 + 3] = 255;
  PixelMask blurred = boxBlur(plane, 7, 7, 5);
  ASSERT_EQ(blurred.size(), 49u);
  EXPECT_EQ(blurred[3 * 7 + 3], 10);
  // The box of 5 reaches two pixels each way, so from (1, 1) it just covers (3, 3), while from (0,
  // 0) it ends at 2 and misses it.
  EXPECT_EQ(blurred[1 * 7 + 1], 10);
  EXPECT_EQ(blurred[0], 0);

  // Corner byte of a 1 × 1 plane repeats into the whole box.
  EXPECT_EQ(boxBlur(PixelMask{200}, 1, 1, 5), PixelMask{200});

  // Edge extension: a set left column counts three times for the pixels beside it.
  PixelMask column(25, 0);
  for (int y = 0; y < 5; ++y) column[y * 5] = 255;
  blurred = boxBlur(column, 5, 5, 5);
  // Columns -2, -1 and 0 of the box all read the set column.
  EXPECT_EQ(blurred[2 * 5 + 0], 153);  // 15 of 25 → 153
  EXPECT_EQ(blurred[2 * 5 + 2], 51);   // 5 of 25 → 51
  // 9 of 25 = 91.8 rounds up, not down.
  PixelMask square(49, 0);
  // Fills rows and columns 4 to 6; the box around (4, 4) spans 2 to 6 and holds all nine bytes.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) square[(y + 4) * 7 + x + 4] = 255;
  EXPECT_EQ(boxBlur(square, 7, 7, 5)[4 * 7 + 4], 92);

  // A box of even size has no centre pixel, and 6 × 7 does not match the 49 bytes given.
  EXPECT_TRUE(boxBlur(plane, 7, 7, 4).empty());
  EXPECT_TRUE(boxBlur(plane, 6, 7, 5).empty());
}
