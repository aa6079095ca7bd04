#include "BrickImage.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyCandidateCard.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <functional>

using namespace pellworth;

namespace {

// How wide the missing-picture symbol is drawn: the columns holding pixels of its colour.
int symbolWidth(QSize size, const std::function<void(QPainter&)>& paint) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paint(painter);
  }
  const QColor symbol = secondaryForeground();
  int left = size.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - symbol.red()) + std::abs(pixel.green() - symbol.green()) +
              std::abs(pixel.blue() - symbol.blue()) >
          24)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return right - left + 1;
}

int widthOf(BrickImage& view) {
  view.resize(view.sizeHint());
  return symbolWidth(view.size(), [&](QPainter& painter) { view.render(&painter); });
}

// The identify match cards, the listings window's and the part-containers window's pictures drew a
// symbol about 10 pixels wide where the other cards draw the large picture symbol.
TEST(MissingPictureSymbol, EveryTileWithoutItsPictureDrawsTheCardsSymbol) {
  BrickImage card(std::nullopt, BrickImage::DisplaySize::card(4.0 / 3.0));
  const int expected = widthOf(card);
  ASSERT_GE(expected, 16);

  BrickImage inlineSquare(std::nullopt, BrickImage::DisplaySize::inlineSide(60));
  EXPECT_GE(widthOf(inlineSquare), expected * 4 / 5) << "a 60-point square";

  const QRect match(0, 0, 160, IdentifyCandidateCard::height());
  const int drawn = symbolWidth(match.size(), [&](QPainter& painter) {
    IdentifyCandidateCard::paint(painter, match, {std::nullopt, {}, {}, {}}, {}, false);
  });
  EXPECT_GE(drawn, expected * 4 / 5) << "an identify match card";
  EXPECT_LE(drawn, expected * 5 / 4) << "an identify match card";
}

}  // namespace
