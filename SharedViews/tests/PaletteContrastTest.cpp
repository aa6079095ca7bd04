#include "PlatformAdjustments.h"
#include "RenderSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <memory>

using namespace pellworth;

namespace {

TEST(PaletteContrast, MeasuresAsTheGuidelinesDo) {
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// Secondary and tertiary texts (placeholders, section titles, captions, a parts list's spares and
// categories) read at 4.5:1 on the window and list backgrounds of light and dark palettes, and
// still look fainter than the text itself.
TEST(PaletteContrast, SecondaryAndTertiaryTextsReadOnLightAndDarkPalettes) {
  const QPalette saved = QApplication::palette();
  const QList<QPalette> palettes{QApplication::style()->standardPalette(), QPalette(QColor(236, 236, 236)),
                                 QPalette(QColor(53, 53, 53)), QPalette(QColor(110, 110, 110))};
  for (const QPalette& palette : palettes) {
    QApplication::setPalette(palette);
    for (const auto& [name, shade] : {std::pair("secondary", secondaryForeground()),
                                      std::pair("tertiary", tertiaryForeground())}) {
      SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString() + " " + name);
      EXPECT_EQ(shade.alpha(), 255);
      EXPECT_GE(contrastRatio(shade, palette.color(QPalette::Window)), 4.5);
      EXPECT_GE(contrastRatio(shade, palette.color(QPalette::Base)), 4.5);
      // A tab page's pane, which Fusion draws a little lighter than the button colour.
      if (palette.color(QPalette::Window).lightness() < 80) {
        EXPECT_GE(contrastRatio(shade, palette.color(QPalette::Button).lighter(125)), 4.5);
      }
      EXPECT_LT(contrastRatio(shade, palette.color(QPalette::Window)),
                contrastRatio(palette.color(QPalette::WindowText), palette.color(QPalette::Window)));
    }
    EXPECT_LE(contrastRatio(tertiaryForeground(), palette.color(QPalette::Window)),
              contrastRatio(secondaryForeground(), palette.color(QPalette::Window)));
  }
  QApplication::setPalette(saved);
}

// The panel the style draws for a group box under `palette`, as a user sees it.
QColor groupBoxPanel(const QPalette& palette) {
  QGroupBox box;
  box.setPalette(palette);
  box.resize(200, 120);
  QImage image(box.size(), QImage::Format_RGB32);
  image.fill(palette.color(QPalette::Window));
  box.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image.pixelColor(100, 80);
}

// The grey was tuned to the window (4.57:1 on #EFEFEF) but is drawn on group boxes too, whose
// darker panel (#ECECEC) left it at 4.4:1: secondary and tertiary texts and status colours read
// on the panel of a group box as well.
TEST(PaletteContrast, TextsReadOnTheGroupBoxesPanel) {
  const QPalette saved = QApplication::palette();
  const QList<QPalette> palettes{QApplication::style()->standardPalette(), QPalette(QColor(53, 53, 53))};
  for (const QPalette& palette : palettes) {
    QApplication::setPalette(palette);
    const QColor panel = groupBoxPanel(palette);
    SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString() + " panel " + panel.name().toStdString());
    for (const QColor& text : {secondaryForeground(), tertiaryForeground(), readableStatusColor(systemOrange()),
                               readableStatusColor(systemGreen())})
      EXPECT_GE(contrastRatio(text, panel), 4.5) << text.name().toStdString();
  }
  QApplication::setPalette(saved);
}

// Status texts (condition badges, progress capsules, "in your collection") read at 4.5:1 on their
// tint and on the plain backgrounds, and keep their hue where it already reads.
TEST(PaletteContrast, StatusTextReadsOnItsTintOnLightAndDarkPalettes) {
  const QPalette saved = QApplication::palette();
  const QList<QPalette> palettes{QApplication::style()->standardPalette(), QPalette(QColor(53, 53, 53))};
  for (const QPalette& palette : palettes) {
    QApplication::setPalette(palette);
    for (const QColor& status : {systemGreen(), systemOrange(), systemBlue(), QColor(Qt::red)}) {
      for (const double tint : {0.0, 0.15}) {
        SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString() + " " + status.name().toStdString());
        const QColor text = readableStatusColor(status, tint);
        for (const auto role : {QPalette::Window, QPalette::Base}) {
          QColor background = palette.color(role);
          background = QColor::fromRgbF(status.redF() * tint + background.redF() * (1 - tint),
                                        status.greenF() * tint + background.greenF() * (1 - tint),
                                        status.blueF() * tint + background.blueF() * (1 - tint));
          EXPECT_GE(contrastRatio(text, background), 4.5);
        }
        EXPECT_NE(text, palette.color(QPalette::WindowText));
      }
    }
  }
  QApplication::setPalette(saved);
  EXPECT_EQ(readableStatusColor(QColor(0, 80, 0)).rgb(), QColor(0, 80, 0).rgb());  // reads on white already
}

}  // namespace

namespace {

// Captions were once a fixed fraction of the body size: about 8 px on a desktop whose body font is
// 9 pt. No text style and no scaled-down font goes below the desktop's small font.
TEST(TextStyles, NoTextIsSmallerThanTheDesktopsSmallFont) {
  const QFont saved = QApplication::font();
  for (const double body : {8.0, 9.0, 13.0}) {
    QFont font = saved;
    font.setPointSizeF(body);
    QApplication::setFont(font);
    const double floor = smallestReadablePointSize();
    EXPECT_LE(floor, body);
    EXPECT_GE(floor, std::min(body, QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF()));
    for (const TextStyle style :
         {TextStyle::largeTitle, TextStyle::title2, TextStyle::body, TextStyle::caption, TextStyle::caption2})
      EXPECT_GE(textStyleFont(style).pointSizeF(), floor) << body << " " << int(style);
    EXPECT_GE(scaledFont(font, 0.5).pointSizeF(), floor);
    EXPECT_DOUBLE_EQ(scaledFont(font, 2.0).pointSizeF(), 2 * body);
  }
  QApplication::setFont(saved);
}

// A separator spans windows as wide as a screen in a see-through colour. Stroked as a line, Qt
// blended it pixel by pixel in pieces on its thread pool and waited for them while painting.
TEST(SeparatorLine, SpansItsWidthInTheSeparatorColourWithoutQtsPool) {
  std::unique_ptr<QFrame> line(separatorLine());
  line->resize(1600, 1);
  QImage image(line->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  EXPECT_TRUE(test::paintsWithoutQtsPool([&] { line->render(&image, QPoint(), QRegion(), QWidget::DrawChildren); }));
  QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::white);
  QPainter(&expected).fillRect(0, 0, 1, 1, platformSeparator());
  ASSERT_LT(platformSeparator().alpha(), 255);
  for (const int x : {0, 1, 800, 1598, 1599}) EXPECT_EQ(image.pixel(x, 0), expected.pixel(0, 0)) << "x " << x;
}

}  // namespace
