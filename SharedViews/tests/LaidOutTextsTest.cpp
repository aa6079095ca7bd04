#include "LaidOutTexts.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace pellworth;

// A text cut when the kept texts are full (so the least recently asked for goes while it is made)
// is the text cut at that room, and so is every cut text after it.
TEST(LaidOutTexts, ATextCutAsTheKeptTextsAreFullIsTheCutText) {
  const QFont font;
  const QFontMetrics metrics(font);
  const QString name = QStringLiteral("Brick, Modified 1 x 2 with Studs on One Side and a Long Name");
  const int room = metrics.horizontalAdvance(name) / 2;
  const QString cut = metrics.elidedText(name, Qt::ElideRight, room);
  for (int i = 0; i < kKeptLaidOutTexts - 1; ++i) (void)laidOutText(QString::number(i), font);
  EXPECT_EQ(fittedText(name, font, room).text(), cut);
  EXPECT_EQ(fittedText(name, font, room).text(), cut);
  EXPECT_EQ(laidOutText(name, font).text(), name);
  EXPECT_EQ(fittedText(name, font, room, Qt::ElideMiddle).text(), metrics.elidedText(name, Qt::ElideMiddle, room));
}

// A line drawn from its kept layout is the line drawText draws: in every alignment, at whole and
// fractional places, in several fonts, cut at the box's edges where it does not fit, and placed by
// the painter's direction (left and right swap in a right-to-left painter).
TEST(LaidOutTexts, ALineDrawsAsDrawTextDrawsIt) {
  QFont small = QApplication::font();
  small.setPointSizeF(small.pointSizeF() * 10 / 13);
  QFont bold = QApplication::font();
  bold.setBold(true);
  QFont large = QApplication::font();
  large.setPointSizeF(large.pointSizeF() * 2);
  const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignRight | Qt::AlignTop,
                                      Qt::AlignLeft | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop};
  const QRectF boxes[] = {QRectF(10, 10, 200, 40), QRectF(10.5, 7.25, 181.5, 33.5), QRectF(4, 4, 60, 12)};
  const QString texts[] = {QStringLiteral("Plates"), QStringLiteral("Brick, Modified 1 x 2 with Studs (ÄÖ ×2)")};
  Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
  const auto drawn = [&direction](const QFont& font, const std::function<void(QPainter&)>& draw) {
    QImage image(240, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    draw(painter);
    return image;
  };
  for (const Qt::LayoutDirection each : {Qt::LayoutDirectionAuto, Qt::LeftToRight, Qt::RightToLeft}) {
    direction = each;
    SCOPED_TRACE(int(direction));
    for (const QFont& font : {QApplication::font(), small, bold, large}) {
      for (const Qt::Alignment alignment : alignments) {
        for (const QRectF& box : boxes) {
          for (const QString& text : texts) {
            const QImage expected = drawn(font, [&](QPainter& p) { p.drawText(box, int(alignment), text); });
            const QImage kept = drawn(font, [&](QPainter& p) { drawTextLine(p, box, alignment, text); });
            EXPECT_TRUE(kept == expected)
                << qPrintable(font.toString()) << ", alignment " << int(alignment) << ", box " << box.x() << " "
                << box.y() << " " << box.width() << ", " << qPrintable(text);
          }
        }
      }
    }
  }
}

// A line that starts in Hebrew reads in the painter's direction, as drawText reads it: ".csv" after
// the name in a left-to-right painter, before it in a right-to-left one. (Its width in a mix of
// directions can differ from drawText's by a fraction of a pixel, so the ink is compared column by
// column, one pixel apart at most.)
TEST(LaidOutTexts, ALineThatStartsInHebrewReadsInThePaintersDirection) {
  const QString text = QStringLiteral("שלום.csv");
  const QRectF box(10, 10, 200, 40);
  // The darkness of each column of the picture.
  const auto columns = [&](Qt::LayoutDirection direction, Qt::Alignment alignment, bool kept) {
    QImage image(240, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setPen(Qt::black);
    if (kept) {
      drawTextLine(painter, box, alignment, text);
    } else {
      painter.drawText(box, int(alignment), text);
    }
    painter.end();
    QList<int> ink(image.width(), 0);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) ink[x] += 255 - qGray(image.pixel(x, y));
    }
    return ink;
  };
  for (const Qt::LayoutDirection direction : {Qt::LayoutDirectionAuto, Qt::LeftToRight, Qt::RightToLeft}) {
    for (const Qt::Alignment alignment :
         {Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter), Qt::Alignment(Qt::AlignCenter)}) {
      SCOPED_TRACE(testing::Message() << "direction " << int(direction) << ", alignment " << int(alignment));
      const QList<int> expected = columns(direction, alignment, false);
      const QList<int> kept = columns(direction, alignment, true);
      int total = 0;
      for (const int each : expected) total += each;
      ASSERT_GT(total, 0);
      int closest = total;
      for (int shift = -1; shift <= 1; ++shift) {
        int apart = 0;
        for (int x = 1; x + 1 < int(kept.size()); ++x) apart += std::abs(kept[x] - expected[x + shift]);
        closest = std::min(closest, apart);
      }
      EXPECT_LT(closest, total / 4) << closest << " of " << total;
    }
  }
}
