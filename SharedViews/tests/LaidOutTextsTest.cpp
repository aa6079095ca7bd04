#include "LaidOutTexts.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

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
// fractional places, in several fonts, and cut at the box's edges where it does not fit.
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
  const auto drawn = [](const QFont& font, const std::function<void(QPainter&)>& draw) {
    QImage image(240, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    draw(painter);
    return image;
  };
  for (const QFont& font : {QApplication::font(), small, bold, large}) {
    for (const Qt::Alignment alignment : alignments) {
      for (const QRectF& box : boxes) {
        for (const QString& text : texts) {
          const QImage expected = drawn(font, [&](QPainter& p) { p.drawText(box, int(alignment), text); });
          const QImage kept = drawn(font, [&](QPainter& p) { drawTextLine(p, box, alignment, text); });
          EXPECT_TRUE(kept == expected) << qPrintable(font.toString()) << ", alignment " << int(alignment) << ", box "
                                        << box.x() << " " << box.y() << " " << box.width() << ", " << qPrintable(text);
        }
      }
    }
  }
}
