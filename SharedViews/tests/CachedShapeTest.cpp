#include "BrickImage.h"
#include "CachedShape.h"
#include "ColorSwatch.h"
#include "RenderSupport.h"
#include "SymbolPainter.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmapCache>

#include <algorithm>
#include <functional>
#include <string_view>

using namespace pellworth;
using pellworth::test::at;
using pellworth::test::near;

namespace {

using Draw = std::function<void(QPainter&, const QRectF&)>;

QImage blank(QSize size = {80, 40}) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Drawn on a picture first: a device the shared pictures never stand in for.
QImage drawnDirectly(const Draw& draw, const QRectF& rect, QSize size = {80, 40}) {
  QPicture picture;
  QPainter recorder(&picture);
  draw(recorder, rect);
  recorder.end();
  QImage image = blank(size);
  QPainter painter(&image);
  painter.drawPicture(0, 0, picture);
  return image;
}

QImage drawnOnScreen(const Draw& draw, const QRectF& rect, QSize size = {80, 40}) {
  QImage image = blank(size);
  QPainter painter(&image);
  // A stretched piece of a frame must not blend with its neighbours even where the caller smooths.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  draw(painter, rect);
  return image;
}

int differingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += !near(at(a, x, y), at(b, x, y), 24);
  return count;
}

// Compared as stored (premultiplied): an edge pixel a few steps of coverage apart is no
// difference, where un-premultiplied its colour could be anything.
int differingStoredPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      count += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                         std::abs(qAlpha(p) - qAlpha(q))}) > 8;
    }
  }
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

// A rounded, outlined box with a see-through fill, kept as a frame: every size and place shows the
// box as drawn directly, the frames made from one kept picture as much as those kept whole.
TEST(CachedShapes, FramesLookAsTheBoxesDrawnDirectly) {
  const auto box = [](const char* look, qreal radius, QColor fill, QColor outline) {
    return [=](QPainter& p, const QRectF& rect) {
      paintCachedFrame(p, rect, QString::fromLatin1(look), int(radius) + 2, [=](QPainter& q, const QRectF& r) {
        q.save();
        q.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        q.fillPath(path, fill);
        q.strokePath(path, QPen(outline, 1));
        q.restore();
      });
    };
  };
  const std::pair<const char*, Draw> shapes[] = {
      {"section", box("testSection", 6, QColor(0, 0, 0, 12), QColor(120, 120, 120))},
      {"card", box("testCard", 8, QColor(200, 30, 30, 40), QColor(0, 90, 200))},
  };
  const QSize size(260, 200);
  for (const QRectF& rect : {QRectF(3, 4, 12, 10), QRectF(10, 10, 40, 30), QRectF(5, 7, 240, 180),
                             QRectF(30, 2, 60, 190), QRectF(20.5, 6.5, 90, 50)}) {
    for (const auto& [name, draw] : shapes) {
      const QImage direct = drawnDirectly(draw, rect, size);
      for (int round = 0; round < 2; ++round) {
        EXPECT_LE(differingStoredPixels(drawnOnScreen(draw, rect, size), direct), 4)
            << name << " at " << rect.x() << ", " << rect.y() << " sized " << rect.width() << " x " << rect.height()
            << ", round " << round;
      }
    }
  }
}

// A tall see-through frame is blended on the painting thread: with every thread of the global
// pool taken, its paint still ends. (Qt's raster engine queues pieces of a tall blend on that pool
// and waits for them, so the window could not paint until the pool's own work was done.)
TEST(CachedShapes, TallSeeThroughFramesAreFilledWithoutTheThreadPool) {
  const QColor fill(0, 0, 0, 12);
  QImage image = blank({300, 420});
  EXPECT_TRUE(pellworth::test::paintsWithoutQtsPool([&] {
    QPainter painter(&image);
    paintCachedFrame(painter, QRectF(10, 10, 280, 400), QStringLiteral("testTallBox"), 8,
                     [&](QPainter& p, const QRectF& r) {
                       p.setRenderHint(QPainter::Antialiasing);
                       p.setPen(QColor(120, 120, 120));
                       p.setBrush(fill);
                       p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
                     });
  }));
  // The inside is filled all the way down, band after band.
  QImage filled = blank({1, 1});
  QPainter(&filled).fillRect(0, 0, 1, 1, fill);
  for (int y : {30, 81, 82, 145, 146, 210, 395}) EXPECT_EQ(image.pixel(150, y), filled.pixel(0, 0)) << "row " << y;
}

// A tall see-through picture (a card's tile) is copied on the painting thread too, and stands
// where and as it stands when drawn directly, at whole and fractional device pixel ratios.
TEST(CachedShapes, TallSeeThroughPicturesAreCopiedWithoutTheThreadPool) {
  const Draw tile = [](QPainter& p, const QRectF& r) {
    paintCachedShape(p, r, QStringLiteral("testTallTile"), [](QPainter& q, const QRectF& rect) {
      q.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      path.addRoundedRect(rect, 6, 6);
      q.fillPath(path, QColor(0, 0, 0, 20));
    });
  };
  for (const qreal ratio : {1.0, 1.25, 2.0}) {
    const QRectF rect(7, 5, 150, 300);
    const QSize size(170, 320);
    QImage banded((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    banded.setDevicePixelRatio(ratio);
    banded.fill(Qt::transparent);
    {
      // The picture is made once per size; every later paint copies it.
      QImage first = banded;
      QPainter painter(&first);
      tile(painter, rect);
    }
    // Repainted as a scrolled view repaints: within a region of more than one rectangle.
    const QRegion repainted = QRegion(0, 0, 170, 150) + QRegion(0, 150, 90, 170);
    EXPECT_TRUE(pellworth::test::paintsWithoutQtsPool([&] {
      QPainter painter(&banded);
      painter.setClipRegion(repainted);
      tile(painter, rect);
    })) << "ratio " << ratio;
    QImage direct = blank(banded.size());
    direct.setDevicePixelRatio(ratio);
    {
      QPicture picture;
      QPainter recorder(&picture);
      tile(recorder, rect);
      recorder.end();
      QPainter painter(&direct);
      painter.setClipRegion(repainted);
      painter.drawPicture(0, 0, picture);
    }
    EXPECT_LE(differingStoredPixels(banded, direct), 8) << "ratio " << ratio;
  }
}


// A kept picture follows what it was drawn from: after the application's font or palette changes,
// each shape shows what it shows with no picture kept, never the picture kept before the change.
TEST(CachedShapes, FollowTheApplicationsFontAndPalette) {
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  QFont larger = font;
  larger.setPointSizeF(font.pointSizeF() * 1.5);
  QPalette dark = palette;
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Window, Qt::black);
  dark.setColor(QPalette::Base, Qt::black);
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {{"font", [&] { QApplication::setFont(larger); }},
                            {"palette", [&] { QApplication::setPalette(dark); }}};
  struct Shape {
    const char* name;
    Draw draw;
    bool followsFont;
  };
  const Shape shapes[] = {
      {"card's waiting tile", [](QPainter& p, const QRectF& r) { paintCardTile(p, r, {}, false, 0); }, true},
      {"card's loading tile", [](QPainter& p, const QRectF& r) { paintCardTile(p, r, {}, true, 3); }, false},
      {"kept missing cover",
       [](QPainter& p, const QRectF& r) {
         paintCachedShape(p, r, QStringLiteral("testCover"),
                          [](QPainter& on, const QRectF& box) { paintCover(on, box, {}, false, 0); });
       },
       true},
      {"empty thumbnail", [](QPainter& p, const QRectF& r) { paintThumbnailTile(p, r, {}); }, false},
  };
  const QRectF rect(4, 4, 110, 90);
  const QSize size(120, 100);
  for (const Change& change : changes) {
    for (const Shape& shape : shapes) {
      QApplication::setFont(font);
      QApplication::setPalette(palette);
      const QImage before = drawnOnScreen(shape.draw, rect, size);
      change.apply();
      const QImage kept = drawnOnScreen(shape.draw, rect, size);
      QPixmapCache::clear();
      const QImage afresh = drawnOnScreen(shape.draw, rect, size);
      EXPECT_LE(differingPixels(kept, afresh), 8) << shape.name << " after a change of " << change.name;
      // The change shows: a picture kept from before would differ.
      if (std::string_view(change.name) == "palette" || shape.followsFont) {
        EXPECT_GT(differingPixels(before, afresh), 8) << shape.name << " after a change of " << change.name;
      }
    }
  }
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}
