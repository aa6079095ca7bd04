#include "BrickImage.h"
#include "ColorSwatch.h"
#include "RenderSupport.h"
#include "SymbolPainter.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QPicture>

#include <functional>

using namespace pellworth;
using pellworth::test::at;
using pellworth::test::near;

namespace {

using Draw = std::function<void(QPainter&, const QRectF&)>;

QImage blank() {
  QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Drawn on a picture first: a device the shared pictures never stand in for.
QImage drawnDirectly(const Draw& draw, const QRectF& rect) {
  QPicture picture;
  QPainter recorder(&picture);
  draw(recorder, rect);
  recorder.end();
  QImage image = blank();
  QPainter painter(&image);
  painter.drawPicture(0, 0, picture);
  return image;
}

QImage drawnOnScreen(const Draw& draw, const QRectF& rect) {
  QImage image = blank();
  QPainter painter(&image);
  draw(painter, rect);
  return image;
}

int differingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += !near(at(a, x, y), at(b, x, y), 24);
  return count;
}

}  // namespace

// Every look (a spinner: each phase and colour), at whole and fractional positions, and one after another (each from
// its own picture).
TEST(CachedShapes, LookAsTheShapesDrawnDirectly) {
  const std::pair<const char*, Draw> shapes[] = {
      {"red", [](QPainter& p, const QRectF& r) { paintColorSwatch(p, r, QStringLiteral("C91A09"), false, false); }},
      {"blue", [](QPainter& p, const QRectF& r) { paintColorSwatch(p, r, QStringLiteral("0055BF"), false, false); }},
      {"clear blue",
       [](QPainter& p, const QRectF& r) { paintColorSwatch(p, r, QStringLiteral("0055BF"), true, false); }},
      {"no colour", [](QPainter& p, const QRectF& r) { paintColorSwatch(p, r, QString(), false, true); }},
      {"empty tile", [](QPainter& p, const QRectF& r) { paintThumbnailTile(p, r, {}); }},
      {"spinner", [](QPainter& p, const QRectF& r) { paintSpinner(p, r.center(), r.height(), 0, Qt::darkGray); }},
      {"spinner, a later phase",
       [](QPainter& p, const QRectF& r) { paintSpinner(p, r.center(), r.height(), 5, Qt::darkGray); }},
      {"spinner, another colour",
       [](QPainter& p, const QRectF& r) { paintSpinner(p, r.center(), r.height(), 5, Qt::red); }},
  };
  for (const QRectF& rect : {QRectF(4, 4, 30, 24), QRectF(20.5, 6.5, 30, 24), QRectF(40.25, 3.75, 24, 24)}) {
    for (const auto& [name, draw] : shapes) {
      const QImage direct = drawnDirectly(draw, rect);
      // Twice: the second copies the picture the first one made.
      for (int round = 0; round < 2; ++round) {
        // Antialiased edges may round apart; a wrong colour, look or place differs all over.
        EXPECT_LE(differingPixels(drawnOnScreen(draw, rect), direct), int(rect.width() * rect.height() / 20))
            << name << " at " << rect.x() << ", " << rect.y() << ", round " << round;
      }
    }
  }
}
