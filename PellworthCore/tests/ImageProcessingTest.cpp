#include "Images/ImageProcessing.h"

#include <gtest/gtest.h>
#include <QPainter>

#include <tuple>

namespace ip = pellworth::ImageProcessing;

namespace {

QImage filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(colour);
  return image;
}

std::tuple<int, int, int, int> rgba(const QImage& image, int x, int y) {
  const uchar* p = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied).constScanLine(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// 12 × 12 off-white picture with a 6 × 6 red ring at (3…8, 3…8) around a 2 × 2 off-white hole.
QImage ringPicture() {
  QImage image = filled(12, 12, QColor(250, 250, 250));
  for (int y = 3; y <= 8; ++y)
    for (int x = 3; x <= 8; ++x) image.setPixelColor(x, y, QColor(200, 40, 40));
  for (int y = 5; y <= 6; ++y)
    for (int x = 5; x <= 6; ++x) image.setPixelColor(x, y, QColor(250, 250, 250));
  return image;
}

int opaqueShare(const QImage& image) {
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) opaque += std::get<3>(rgba(image, x, y)) == 255;
  return 100 * opaque / (image.width() * image.height());
}

}  // namespace

TEST(FloodFill, RemovesBorderConnectedBackgroundWithSoftenedEdge) {
  const QImage result = ip::removeBackgroundWithFloodFill(ringPicture());
  ASSERT_FALSE(result.isNull());
  ASSERT_EQ(result.size(), QSize(12, 12));
  using P = std::tuple<int, int, int, int>;
  // Far from the ring: cleared.
  EXPECT_EQ(rgba(result, 0, 0), P(0, 0, 0, 0));
  EXPECT_EQ(rgba(result, 11, 5), P(0, 0, 0, 0));
  // The hole is not connected to the border: kept opaque although it has the background colour.
  EXPECT_EQ(rgba(result, 5, 5), P(250, 250, 250, 255));
  // Ring corner: 9 of the 25 box pixels are subject → mask 92, colour × 92/255 truncated.
  EXPECT_EQ(rgba(result, 3, 3), P(72, 14, 14, 92));
  // Background beside the ring: 10 of 25 → mask 102.
  EXPECT_EQ(rgba(result, 2, 5), P(100, 100, 100, 102));
  // Two pixels outside: 5 of 25 → 51.
  EXPECT_EQ(rgba(result, 1, 5), P(50, 50, 50, 51));
  // Ring middle of an edge, a full box of subject pixels except the outer two rows.
  EXPECT_EQ(rgba(result, 5, 3), P(120, 24, 24, 153));
}

TEST(FloodFill, ComparesWithTheCornerMeanNotWithNeighbours) {
  // A smooth ramp from white: each step is small, but pixels drift away from the corner
  // mean, so the fill stops where the distance reaches 53.
  QImage image(60, 3, QImage::Format_RGB32);
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 3; ++y) image.setPixelColor(x, y, QColor(255 - x, 255 - x, 255 - x));
  const std::vector<std::uint8_t> background =
      ip::borderBackground(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
  ASSERT_EQ(background.size(), 180u);
  // Corner mean: left patches 255…253, right patches 198…196 (s = 3): 225.5.
  // Distance² = 3 × (value − 225.5)² < 2809 ⇔ |value − 225.5| < 30.6.
  for (int x = 0; x < 60; ++x) {
    const int value = 255 - x;
    const bool expected = std::abs(value - 225.5) < 30.6;
    EXPECT_EQ(background[x] != 0, expected) << x;
  }
}

TEST(FloodFill, EdgeCases) {
  // A band that touches the left and right borders splits the background in two; both
  // halves go, the band stays.
  QImage band = filled(20, 20, Qt::white);
  for (int y = 8; y <= 11; ++y)
    for (int x = 0; x < 20; ++x) band.setPixelColor(x, y, QColor(10, 120, 10));
  const QImage kept = ip::removeBackgroundWithFloodFill(band);
  ASSERT_FALSE(kept.isNull());
  EXPECT_FALSE(ip::isMostlyTransparent(kept));
  EXPECT_EQ(std::get<3>(rgba(kept, 10, 2)), 0);
  EXPECT_EQ(std::get<3>(rgba(kept, 10, 17)), 0);
  EXPECT_EQ(rgba(kept, 10, 10), std::make_tuple(8, 96, 8, 204));  // 20 of 25 box pixels

  // A single colour picture loses everything.
  EXPECT_TRUE(ip::isMostlyTransparent(ip::removeBackgroundWithFloodFill(filled(30, 20, Qt::white))));

  // 1 × 1: background of itself, fully transparent after the blur.
  const QImage one = ip::removeBackgroundWithFloodFill(filled(1, 1, Qt::blue));
  ASSERT_FALSE(one.isNull());
  EXPECT_EQ(rgba(one, 0, 0), std::make_tuple(0, 0, 0, 0));
  EXPECT_TRUE(ip::isMostlyTransparent(one));

  EXPECT_TRUE(ip::removeBackgroundWithFloodFill(QImage()).isNull());
}

TEST(TransparencyTests, CornersAndCoverage) {
  EXPECT_FALSE(ip::hasTransparentCorners(filled(10, 10, Qt::white)));
  EXPECT_FALSE(ip::hasTransparentCorners(filled(10, 10, Qt::black, QImage::Format_ARGB32)));
  QImage corner = filled(10, 10, Qt::black, QImage::Format_ARGB32);
  corner.setPixelColor(9, 9, QColor(0, 0, 0, 254));
  EXPECT_TRUE(ip::hasTransparentCorners(corner));
  EXPECT_FALSE(ip::hasTransparentCorners(QImage()));

  // 10 × 10 transparent with n opaque pixels: below 10 % is mostly transparent.
  for (const auto& [opaque, alpha, expected] :
       {std::tuple{9, 255, true}, std::tuple{10, 255, false}, std::tuple{10, 11, false}, std::tuple{50, 10, true}}) {
    QImage image = filled(10, 10, Qt::transparent, QImage::Format_ARGB32);
    for (int i = 0; i < opaque; ++i) image.setPixelColor(i % 10, i / 10, QColor(0, 0, 0, alpha));
    EXPECT_EQ(ip::isMostlyTransparent(image), expected) << opaque << " " << alpha;
  }
}

TEST(Fitting, IntoBoxes) {
  struct Case {
    QSize source;
    QSizeF box;
    bool shrinkOnly;
    QSize expected;
  };
  for (const Case& c :
       {Case{{40, 30}, ip::kThumbnailBox, false, {80, 60}}, Case{{400, 100}, ip::kThumbnailBox, false, {80, 20}},
        Case{{1000, 500}, ip::kProcessingBox, true, {240, 120}}, Case{{200, 150}, ip::kProcessingBox, true, {200, 150}},
        Case{{100, 200}, ip::kProcessingBox, true, {90, 180}}}) {
    const QImage source = filled(c.source.width(), c.source.height(), Qt::red);
    const QImage result = c.shrinkOnly ? ip::shrunkInto(source, c.box) : ip::fittedInto(source, c.box);
    EXPECT_EQ(result.size(), c.expected) << c.source.width() << "x" << c.source.height();
  }
  EXPECT_TRUE(ip::fittedInto(QImage(), ip::kThumbnailBox).isNull());
  // Resizing below one pixel keeps the picture.
  EXPECT_EQ(ip::resized(filled(10, 10, Qt::red), 0.5, 10).size(), QSize(10, 10));
}

TEST(ForegroundMaskRemoval, ProductPhotoGetsTransparentCornersAndOpaqueSubject) {
  // A product on a slightly uneven studio background with a soft shadow below it.
  QImage photo(400, 300, QImage::Format_RGB32);
  QLinearGradient backdrop(0, 0, 0, 300);
  backdrop.setColorAt(0, QColor(252, 252, 252));
  backdrop.setColorAt(1, QColor(236, 236, 238));
  QPainter painter(&photo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(photo.rect(), backdrop);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 30));
  painter.drawEllipse(QRectF(110, 215, 180, 30));
  QLinearGradient body(120, 80, 280, 220);
  body.setColorAt(0, QColor(230, 190, 30));
  body.setColorAt(1, QColor(160, 40, 30));
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(120, 70, 160, 150), 12, 12);
  painter.end();

  for (const auto strategy :
       {pellworth::BackgroundRemovalStrategy::vision, pellworth::BackgroundRemovalStrategy::floodFill}) {
    const QImage result = ip::removeBackground(photo, strategy);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.size(), photo.size());
    EXPECT_TRUE(ip::hasTransparentCorners(result));
    EXPECT_FALSE(ip::isMostlyTransparent(result));
    EXPECT_EQ(std::get<3>(rgba(result, 200, 145)), 255);
    EXPECT_EQ(std::get<3>(rgba(result, 0, 0)), 0);
    EXPECT_EQ(std::get<3>(rgba(result, 20, 280)), 0);
    const int share = opaqueShare(result);  // the body covers 20 % of the picture
    EXPECT_GT(share, 16) << int(strategy);
    EXPECT_LT(share, 28) << int(strategy);
  }
}

TEST(ForegroundMaskRemoval, GivesNoResultWhenThereIsNoBackground) {
  QImage busy(50, 40, QImage::Format_RGB32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) busy.setPixelColor(x, y, QColor((x * 53) % 256, (y * 97) % 256, (x * y) % 256));
  EXPECT_TRUE(ip::removeBackgroundWithVision(busy).isNull());
  EXPECT_TRUE(ip::removeBackgroundWithVision(filled(30, 30, Qt::white)).isNull());
}
