/*
 * Follows a symbol from its name to an enumeration case, a resource path and a drawn icon.
 * Rendering is judged from the pixels themselves, by counting them, comparing two images or
 * picking the most opaque one, so no reference pictures are needed. The pixmap and palette calls
 * need a QGuiApplication to exist before these tests run.
 */
#include "AppSymbol.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

TEST(AppSymbol, IconNamesWithOrWithoutThePrefixNameTheBundledImage) {
  EXPECT_EQ(assetName(AppSymbol::minifigFill), "ic.minifig.fill");
  EXPECT_EQ(appSymbolFromIconName(u"ic.minifig.fill"), AppSymbol::minifigFill);
  EXPECT_EQ(appSymbolFromIconName(u"minifig.fill"), AppSymbol::minifigFill);
  EXPECT_EQ(appSymbolFromIconName(u"ic.brick"), AppSymbol::brick);
  EXPECT_FALSE(appSymbolFromIconName(u"ic.star"));
  // One prefix at most is taken off: what remains here is "ic.brick", which names no case.
  EXPECT_FALSE(appSymbolFromIconName(u"ic.ic.brick"));
  EXPECT_FALSE(appSymbolFromIconName(u"Brick"));
}

TEST(AppSymbol, EveryBundledImageRenders) {
  for (const AppSymbol symbol : allCases<AppSymbol>()) {
    const QImage image = iconImage(assetName(symbol)).pixmap(32, 32).toImage();
    ASSERT_FALSE(image.isNull()) << symbolResourcePath(symbol).toStdString();
    // An image can be non-null and still blank, so pixels with any opacity are counted. At a
    // device pixel ratio of 1, more than 50 of the 1024 must be drawn.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
    }
    EXPECT_GT(drawn, 50) << symbolResourcePath(symbol).toStdString();
  }
  const QImage a = iconImage("ic.minifig.fill").pixmap(24, 24).toImage();
  const QImage b = iconImage("minifig.fill").pixmap(24, 24).toImage();
  EXPECT_EQ(a, b);
}

// System symbol names ship as images of their own; a name with no image gives none.
TEST(AppSymbol, OtherNamesAreSystemSymbolsWithTheirOwnImages) {
  EXPECT_EQ(symbolResourcePath(QStringLiteral("books.vertical")), ":/PellworthCore/symbols/books.vertical.svg");
  EXPECT_EQ(symbolResourcePath(QStringLiteral("ic.brick")), symbolResourcePath(AppSymbol::brick));
  EXPECT_FALSE(iconImage("books.vertical").isNull());
  // The prefix marks a bundled symbol, so an unknown name behind it yields an empty path.
  EXPECT_TRUE(symbolResourcePath(QStringLiteral("ic.star")).isEmpty());
  EXPECT_TRUE(iconImage("ic.star").isNull());
  EXPECT_TRUE(iconImage("no.such.symbol").isNull());
  EXPECT_TRUE(iconImage("").isNull());
}

TEST(SectionIcon, SectionsHaveFixedIconNames) {
  EXPECT_EQ(iconName(SectionIcon::collectionSets), "books.vertical");
  EXPECT_EQ(iconName(SectionIcon::catalogSets), "books.vertical");
  EXPECT_EQ(iconName(SectionIcon::minifigures), "ic.minifig");
  EXPECT_EQ(iconName(SectionIcon::parts), "ic.brick");
  // Icons are compared by what they render, since QIcon has no equality operator.
  EXPECT_EQ(image(SectionIcon::parts).pixmap(16, 16).toImage(), iconImage("brick").pixmap(16, 16).toImage());
}

// The bundled symbols carry one dark stroke; drawn as they are they vanish on a dark theme.
TEST(AppSymbol, BundledSymbolsAreDrawnInThePalettesTextColour) {
  // The palette belongs to the whole process, so it is put back at the end for the tests that
  // follow.
  const QPalette saved = QGuiApplication::palette();
  // QPalette derives its other colours from the one given: the light grey yields dark text, the
  // dark grey light text.
  for (const QPalette& palette : {QPalette(QColor(236, 236, 236)), QPalette(QColor(40, 40, 40))}) {
    QGuiApplication::setPalette(palette);
    for (const AppSymbol symbol : allCases<AppSymbol>()) {
      const QImage image = iconImage(assetName(symbol)).pixmap(32, 32).toImage();
      // Zero is fully transparent, so the first visible pixel replaces it.
      QRgb strongest = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          // Pixels at the edge of a stroke are only partly opaque; the most opaque one shows its
          // real colour.
          if (qAlpha(image.pixel(x, y)) > qAlpha(strongest)) strongest = image.pixel(x, y);
        }
      }
      // Full opacity comes first because colour values of partly transparent pixels can be rounded
      // when an image is converted, which would spoil the exact comparison below.
      ASSERT_EQ(qAlpha(strongest), 255) << symbolResourcePath(symbol).toStdString();
      EXPECT_EQ(QColor(strongest).rgb(), palette.color(QPalette::Text).rgb())
          << symbolResourcePath(symbol).toStdString();
    }
  }
  QGuiApplication::setPalette(saved);
}

}  // namespace
