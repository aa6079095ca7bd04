#include "ColorSwatch.h"
#include "CompletionRing.h"
#include "FilterChip.h"
#include "PlatformAdjustments.h"
#include "RenderSupport.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pellworth;
using pellworth::test::at;
using pellworth::test::contains;
using pellworth::test::near;
using pellworth::test::rendered;

TEST(HexColours, ScanLikeThePlatformScanner) {
  struct Case {
    const char* text;
    QColor expected;
  };
  for (const Case& c : {Case{"FF0000", QColor(255, 0, 0)}, Case{"0x00ff00", QColor(0, 255, 0)},
                        Case{" 0000FF", QColor(0, 0, 255)}, Case{"#FF0000", QColor(0, 0, 0)}, Case{"", QColor(0, 0, 0)},
                        Case{"zzz", QColor(0, 0, 0)}, Case{"FF000080", QColor(0, 0, 128)},
                        Case{"FF0000zz", QColor(255, 0, 0)}, Case{"0X1b2A3c", QColor(0x1b, 0x2a, 0x3c)},
                        Case{"0x", QColor(0, 0, 0)}, Case{"FFFFFFFFFFFFFFFFFFFF", QColor(255, 255, 255)}}) {
    EXPECT_EQ(colorFromHex(QString::fromLatin1(c.text)), c.expected) << c.text;
  }
}

TEST(ColorSwatchView, DrawsTheColourInACircle) {
  ColorSwatch swatch("C91A09", 20);
  EXPECT_EQ(swatch.sizeHint(), QSize(20, 20));
  const QImage image = rendered(swatch);
  EXPECT_TRUE(near(at(image, 10, 10), QColor(0xC9, 0x1A, 0x09)));
  EXPECT_EQ(at(image, 0, 0).alpha(), 0);  // outside the circle
}

TEST(ColorSwatchView, TransparentFormHasASolidUpperLeftHalf) {
  ColorSwatch swatch("not hex", 40, true);
  const QImage image = rendered(swatch);
  EXPECT_TRUE(near(at(image, 12, 12), QColor(0, 0, 0, 255)));
  EXPECT_TRUE(near(at(image, 28, 28), QColor(0, 0, 0, 102)));
}

TEST(ColorSwatchView, NoColourPatternWinsAndIsStriped) {
  ColorSwatch swatch("FF0000", 40, true, true);
  const QImage image = rendered(swatch);
  EXPECT_FALSE(contains(image, Qt::red, 40));
  EXPECT_TRUE(contains(image, QColor::fromRgbF(0.92f, 0.92f, 0.92f), 4));
  // Antialiased one-point stripes of grey 0.72 over the 0.92 ground.
  EXPECT_TRUE(contains(image, QColor(195, 195, 195), 20));
  // Size 10: stripes 2.5 points apart; a row across the middle crosses four of them.
  ColorSwatch small("", 10, false, true);
  const QImage tiny = rendered(small);
  int stripes = 0;
  bool inStripe = false;
  for (int x = 1; x < 9; ++x) {
    const bool dark = at(tiny, x, 5).red() < 225;
    stripes += dark && !inStripe;
    inStripe = dark;
  }
  EXPECT_GE(stripes, 3);
}

TEST(ColorSwatchView, DegenerateSizesDrawNothingAndReturn) {
  for (const qreal size : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    ColorSwatch swatch("FF0000", size, false, true);
    EXPECT_EQ(swatch.sizeHint(), QSize(0, 0));
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintColorSwatch(painter, QRectF(0, 0, size, size), "FF0000", false, true);
    painter.end();
    EXPECT_FALSE(contains(image, QColor::fromRgbF(0.92f, 0.92f, 0.92f), 30));
  }
}

TEST(CompletionRingView, PercentageLabel) {
  struct Case {
    double fraction;
    const char* text;
  };
  for (const Case& c : {Case{0, "0%"}, Case{0.999, "99%"}, Case{1, "100%"}, Case{1.5, "150%"}, Case{-0.25, "-25%"},
                        Case{std::nan(""), "–"}, Case{std::numeric_limits<double>::infinity(), "–"}, Case{1e300, "–"},
                        Case{-1e300, "–"}}) {
    EXPECT_EQ(CompletionRing::percentageText(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
  }
}

// A share of counted pieces reads as its whole percentage, rounded down: 0.29 × 100 is 28.999… in
// floating point, and 943 of 944 pieces must not read 100. A share above none reads at least 1%:
// 1 of 1,882 pieces must not read 0.
TEST(CompletionRingView, APercentageOfCountsIsItsWholePartRoundedDown) {
  struct Case {
    qint64 owned;
    qint64 required;
    const char* text;
  };
  const auto fraction = [](qint64 owned, qint64 required) {
    return required < 1 ? 0.0 : double(owned) / double(required);
  };
  for (const Case& c : {Case{943, 944, "99%"}, Case{1999, 2000, "99%"}, Case{0, 0, "0%"}, Case{944, 944, "100%"},
                        Case{1, 3, "33%"}, Case{2, 3, "66%"}, Case{29, 100, "29%"}, Case{57, 100, "57%"},
                        Case{999999, 1000000, "99%"}, Case{1, 1000000, "1%"}, Case{1, 1882, "1%"},
                        Case{1881, 1882, "99%"}, Case{18, 1882, "1%"}, Case{19, 1882, "1%"}, Case{0, 1882, "0%"}}) {
    EXPECT_EQ(CompletionRing::percentageText(fraction(c.owned, c.required)), QString::fromUtf8(c.text))
        << c.owned << " of " << c.required;
  }
  for (qint64 required = 1; required <= 300; ++required) {
    for (qint64 owned = 0; owned <= required; ++owned) {
      const qint64 whole = owned * 100 / required;
      const QString expected = QString::number(owned > 0 ? std::max<qint64>(whole, 1) : 0) + u'%';
      ASSERT_EQ(CompletionRing::percentageText(fraction(owned, required)), expected) << owned << " of " << required;
    }
  }
}

// The ring is drawn as a picture on the screen and stroked where the picture cannot stand for it
// (a printer, a scaled painter): both drawings of one ring agree pixel for pixel, bar antialiasing.
TEST(CompletionRingView, ThePictureAndTheStrokedRingAgree) {
  constexpr int kScale = 3;
  const QSize frame(47, 47);  // a ring of 44 and half a line on each side
  const QRectF circle(1.5, 1.5, 44, 44);
  for (const double fraction : {0.0, 0.2, 0.5, 0.93, 1.0}) {
    SCOPED_TRACE(testing::Message() << "fraction " << fraction);
    QImage picture(frame * kScale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(kScale);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      CompletionRing::paintRing(painter, circle, fraction);
    }
    QImage stroked(frame * kScale, QImage::Format_ARGB32_Premultiplied);
    stroked.fill(Qt::transparent);
    {
      QPainter painter(&stroked);
      painter.scale(kScale, kScale);
      CompletionRing::paintRing(painter, circle, fraction);
    }
    int inked = 0, differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        // Premultiplied, as drawn: a nearly clear pixel's colour alone says little.
        const QRgb a = reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
        const QRgb b = reinterpret_cast<const QRgb*>(stroked.constScanLine(y))[x];
        if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
        ++inked;
        const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                         std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        if (difference > 24) ++differing;
        ASSERT_LE(difference, 128) << "at " << x << ", " << y;
      }
    }
    EXPECT_GT(inked, 1000);
    // Edge pixels: the picture's coverage is worked out exactly, Qt's stroke is sampled.
    EXPECT_LT(differing, inked / 5) << differing << " of " << inked << " inked pixels differ";
  }
}

TEST(CompletionRingView, ArcRunsClockwiseFromTheTopInTheStateColour) {
  const auto ring = [](double fraction) {
    CompletionRing view(fraction, 40);
    view.resize(view.sizeHint());
    return rendered(view);
  };
  // The frame is 43 × 43 (40 plus half a line on each side); the circle's top is at (21.5, 1.5).
  const QImage full = ring(1.0);
  EXPECT_TRUE(near(at(full, 21, 1), systemGreen(), 40));
  EXPECT_TRUE(near(at(full, 1, 21), systemGreen(), 40));
  const QImage half = ring(0.5);
  EXPECT_TRUE(near(at(half, 41, 21), systemOrange(), 40));  // three o'clock
  EXPECT_FALSE(near(at(half, 1, 21), systemOrange(), 40));  // nine o'clock
  EXPECT_FALSE(contains(ring(0), systemOrange(), 30));
  EXPECT_FALSE(contains(ring(0), systemGreen(), 30));
  EXPECT_TRUE(contains(ring(1.5), systemGreen(), 30));
  EXPECT_FALSE(contains(ring(-0.5), systemOrange(), 30));
  EXPECT_FALSE(contains(ring(std::nan("")), systemOrange(), 30));
}

// A large ring is copied from its kept picture: stroked anew, its antialiased edges were blended on
// Qt's thread pool on every repaint. Each fraction keeps a picture of its own.
TEST(CompletionRingView, LargeRingsRepaintWithoutQtsPoolAndEachFractionShowsItsOwnArc) {
  CompletionRing view(0.25, 140);
  view.resize(view.sizeHint());
  (void)rendered(view);  // the picture is made once per look
  QImage quarter;
  EXPECT_TRUE(test::paintsWithoutQtsPool([&] { quarter = rendered(view); }));
  const int centre = view.width() / 2;
  EXPECT_TRUE(near(at(quarter, view.width() - 2, centre), systemOrange(), 40));    // three o'clock
  EXPECT_FALSE(near(at(quarter, centre, view.height() - 2), systemOrange(), 40));  // six o'clock
  view.setFraction(0.75);
  const QImage threeQuarters = rendered(view);
  EXPECT_TRUE(near(at(threeQuarters, centre, view.height() - 2), systemOrange(), 40));
}

// Its first paint makes the kept picture without Qt's pool too, at every scale: a see-through
// track stroked with antialiasing had enough spans at any size for Qt to blend them on its pool.
TEST(CompletionRingView, AFirstPaintMakesItsPictureWithoutQtsPoolAtEveryScale) {
  int look = 0;
  for (const qreal scale : {1.0, 1.25, 2.0, 3.0}) {
    for (const qreal size : {44.0, 140.0}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", size " << size);
      CompletionRing view(0.01 * ++look + 0.3, size);  // a look of its own: no picture kept yet
      view.resize(view.sizeHint());
      QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(scale);
      image.fill(Qt::transparent);
      EXPECT_TRUE(test::paintsWithoutQtsPool([&] { view.render(&image); }));
      // The arc still starts at the top and the track still shows at nine o'clock.
      const int top = int(std::lround(1.5 * scale));
      EXPECT_TRUE(near(at(image, image.width() / 2 + int(scale), top), systemOrange(), 40));
      EXPECT_FALSE(near(at(image, top, image.height() / 2), systemOrange(), 60));
      EXPECT_GT(at(image, top, image.height() / 2).alpha(), 0);
    }
  }
}

TEST(FilterChips, ColourChipKeepsItsSizeAndRingsTheSelection) {
  ColorFilterChip off("05131D", "Black", false, false, [] {});
  ColorFilterChip on("05131D", "Black", false, true, [] {});
  EXPECT_EQ(off.size(), QSize(24, 24));
  EXPECT_EQ(on.size(), QSize(24, 24));
  EXPECT_EQ(off.toolTip(), "Black");
  EXPECT_EQ(on.accessibleName(), "Black");
  EXPECT_TRUE(on.isChecked());
  const QColor accent = accentColor();
  EXPECT_TRUE(near(at(rendered(on), 12, 3), accent, 40));
  EXPECT_FALSE(near(at(rendered(off), 12, 3), accent, 40));
  EXPECT_TRUE(near(at(rendered(off), 12, 12), QColor(0x05, 0x13, 0x1D)));
}

TEST(FilterChips, TapAndLongPress) {
  int taps = 0, longPresses = 0;
  CategoryFilterChip chip(
      "Bricks", false, [&] { ++taps; }, [&] { ++longPresses; });
  chip.show();
  const QPoint middle = chip.rect().center();
  QTest::mouseClick(&chip, Qt::LeftButton, {}, middle);
  EXPECT_EQ(taps, 1);
  QTest::mousePress(&chip, Qt::LeftButton, {}, middle);
  QTest::qWait(FilterChipBase::kLongPressMs + test::timeBound(150));
  QTest::mouseRelease(&chip, Qt::LeftButton, {}, middle);
  EXPECT_EQ(longPresses, 1);
  EXPECT_EQ(taps, 1);
  // Tapping does not select: the host decides.
  EXPECT_FALSE(chip.isSelected());

  // Without a long-press action a held press is an ordinary tap.
  int plainTaps = 0;
  ColorFilterChip colour("FFFFFF", "White", false, false, [&] { ++plainTaps; });
  colour.show();
  QTest::mousePress(&colour, Qt::LeftButton, {}, {12, 12});
  QTest::qWait(FilterChipBase::kLongPressMs + test::timeBound(150));
  QTest::mouseRelease(&colour, Qt::LeftButton, {}, {12, 12});
  EXPECT_EQ(plainTaps, 1);
  // The corner lies outside the round hit shape.
  QTest::mouseClick(&colour, Qt::LeftButton, {}, {1, 1});
  EXPECT_EQ(plainTaps, 1);
}

TEST(FilterChips, CategoryChipSelectedColours) {
  CategoryFilterChip on("Plates", true, [] {});
  CategoryFilterChip off("Plates", false, [] {});
  EXPECT_EQ(on.size(), off.size());
  EXPECT_TRUE(contains(rendered(on), accentColor(), 30));
  EXPECT_FALSE(contains(rendered(off), accentColor(), 30));
}

// The label stands in the middle of its capsule, in full, and follows the chip's own text.
TEST(FilterChips, CategoryChipLabelIsCentredInItsCapsule) {
  const auto inkBox = [](CategoryFilterChip& chip) {
    const QImage image = rendered(chip);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = at(image, x, y);
        if (pixel.alpha() > 128 && qGray(pixel.rgb()) < 110) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  };
  CategoryFilterChip shortChip("Tiles", false, [] {});
  CategoryFilterChip longChip("Plates and Bricks, Special", false, [] {});
  for (CategoryFilterChip* chip : {&shortChip, &longChip}) {
    SCOPED_TRACE(chip->text().toStdString());
    const QRect ink = inkBox(*chip);
    ASSERT_TRUE(ink.isValid());
    EXPECT_LE(std::abs(ink.center().x() - chip->width() / 2), 2);
    EXPECT_LE(std::abs(ink.center().y() - chip->height() / 2), 3);
    // Inside the 8-point margins the chip was measured with.
    EXPECT_GE(ink.left(), 6);
    EXPECT_LE(ink.right(), chip->width() - 7);
  }
  EXPECT_GT(inkBox(longChip).width(), 2 * inkBox(shortChip).width());
}

// A category chip is its name's advance in the caption font wide, plus 8-point margins, whatever
// the script or the name's length.
TEST(FilterChips, CategoryChipIsItsNameWidePlusItsMargins) {
  const QFontMetrics metrics(textStyleFont(TextStyle::caption));
  for (const QString& name :
       {QStringLiteral("Tiles"), QStringLiteral("Plates and Bricks, Special"), QStringLiteral("AVATAR Wavy"),
        QStringLiteral("Straßen & Fließen"), QStringLiteral("积木 タイル"), QStringLiteral("i")}) {
    SCOPED_TRACE(name.toStdString());
    CategoryFilterChip chip(name, false, [] {});
    EXPECT_EQ(chip.sizeHint(), QSize(metrics.horizontalAdvance(name) + 16, metrics.height() + 6));
    EXPECT_EQ(chip.size(), chip.sizeHint());
  }
}

TEST(PlatformAdjustmentsTest, PasteboardCopyReplacesEverything) {
  auto* data = new QMimeData;
  data->setHtml("<b>old</b>");
  data->setData("application/x-other", "bytes");
  QApplication::clipboard()->setMimeData(data);
  PlatformPasteboard::copy("6000-1");
  const QMimeData* now = QApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text(), "6000-1");
  EXPECT_FALSE(now->hasHtml());
  EXPECT_FALSE(now->hasFormat("application/x-other"));
}

TEST(PlatformAdjustmentsTest, PointingHandCursorOnlyWhenEnabled) {
  QWidget plain, pointing;
  setPointingHandCursor(&plain, false);
  setPointingHandCursor(&pointing, true);
  EXPECT_FALSE(plain.testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(pointing.cursor().shape(), Qt::PointingHandCursor);
}

// A colour that nearly vanishes on the window's or a list's ground gets a thin edge that stands out
// from it: black and dark blue on a dark window, white on a light list.
TEST(ColorSwatchView, AColourCloseToTheGroundGetsAnEdge) {
  struct Case {
    const char* hex;
    QColor window;
    QColor base;
    QColor text;
  };
  const QColor darkWindow(0x2a, 0x2e, 0x32), darkBase(0x1b, 0x1e, 0x20), light(0xfc, 0xfc, 0xfc);
  const QColor lightWindow(0xef, 0xf0, 0xf1), lightBase(Qt::white), ink(0x23, 0x26, 0x29);
  const QPalette saved = QApplication::palette();
  for (const Case& c : {Case{"05131D", darkWindow, darkBase, light}, Case{"0A3463", darkWindow, darkBase, light},
                        Case{"FFFFFF", lightWindow, lightBase, ink}}) {
    QPalette palette = saved;
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::WindowText, c.text);
    QApplication::setPalette(palette);
    for (const QColor& ground : {c.window, c.base}) {
      QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
      image.fill(ground);
      {
        QPainter painter(&image);
        paintColorSwatch(painter, QRectF(2, 2, 20, 20), QString::fromLatin1(c.hex), false, false);
      }
      // The rim's pixels on the row through the middle, against the ground around them.
      double rim = 1;
      for (int x = 1; x <= 4; ++x) rim = std::max(rim, contrastRatio(at(image, x, 12), ground));
      EXPECT_GE(rim, 1.5) << c.hex << " on " << ground.name().toStdString() << ": " << rim;
    }
  }
  QApplication::setPalette(saved);
}
