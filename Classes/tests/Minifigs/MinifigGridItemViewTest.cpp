/*
 * Checks what a minifig card looks like by painting it into an image in memory and counting the
 * green or dark pixels inside chosen rectangles. The rectangles come from the same geometry
 * functions the card offers, so the checks follow the layout instead of fixed coordinates. One
 * test compares text drawn on a worker thread with text drawn on the main thread. The last one
 * leaves the still images behind: it shows a real grid whose delegate fetches a picture from a
 * test host through the image cache, then clicks a card.
 */
#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "PlatformAdjustments.h"
#include "Sets/PixelCount.h"
#include "TimeBounds.h"
#include "Views/Minifigs/MinifigCardDelegate.h"
#include "Views/Minifigs/MinifigGridItemView.h"
#include "Views/Sets/CardGridView.h"
#include "Views/Sets/CardPainting.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace pellworth;
using pellworth::test::ImageHost;

namespace {

constexpr int kWidth = 220;

// The white fill comes first because a new QImage holds undefined pixels. White has lightness 255,
// so whatever the card leaves unpainted counts as neither dark nor green.
QImage render(const MinifigCard& card) {
  QImage image(MinifigGridItemView::cardSize(kWidth), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintMinifigCard(painter, image.rect(), card, {});
  return image;
}

// The figure number is the same for all cards made here, so a test that must tell cards apart
// needs another source for it, as the grid test does with its model role.
MinifigCard cardNamed(const QString& name) {
  MinifigCard card;
  card.item.figNum = QStringLiteral("fig-000001");
  card.item.name = name;
  return card;
}

// Lightness is halfway between the strongest and weakest channel on a scale of 0 to 255. Black
// gives 0 and counts; pure blue or pure green gives 127 and does not, so a coloured mark or
// picture is not taken for text.
bool isDark(const QColor& c) { return c.lightness() < 110; }

// The corners of the picture where the marks sit.
QRect topTrailing() {
  const QRectF picture = MinifigGridItemView::pictureRect(QRect(0, 0, kWidth, 10));
  // The rectangle ends just inside the picture's right edge: with that edge at 210 it covers
  // columns 166 to 209 and 30 rows from the top.
  return QRect(int(picture.right()) - 44, int(picture.top()), 44, 30);
}
QRect topLeading() {
  const QRectF picture = MinifigGridItemView::pictureRect(QRect(0, 0, kWidth, 10));
  return QRect(int(picture.left()), int(picture.top()), 34, 34);
}

}  // namespace

TEST(MinifigGridItemView, CheckMarkAndAccentFollowOwnedAndSelected) {
  const QSize size = MinifigGridItemView::cardSize(kWidth);
  // The card is the picture's square, the name's two lines and the padding.
  EXPECT_EQ(MinifigGridItemView::pictureRect(QRect(QPoint(), size)).height(), kWidth - 20);
  struct Case {
    bool owned;
    bool selected;
  };
  // The four combinations keep the marks independent: a check mark that followed the selection, or
  // an outline that followed ownership, fails in one of the two mixed cases.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    MinifigCard card = cardNamed(QStringLiteral("Police Officer"));
    card.item.isOwned = c.owned;
    card.item.isSelected = c.selected;
    const QImage image = render(card);
    const int green = test::countPixels(image, test::isGreen, topTrailing());
    EXPECT_EQ(green > 10, c.owned) << c.owned << c.selected;
    // The outline is drawn along the top edge; an unselected card has none to see.
    EXPECT_EQ(image.pixelColor(kWidth / 2, 1).rgb() == accentColor().rgb(), c.selected) << c.owned << c.selected;
  }
}

// Compares a one-word name with one that overflows, strip by strip below the picture. The equal
// image sizes show that the card's height does not depend on the name.
TEST(MinifigGridItemView, AnyNameTakesTwoLinesAndALongOneIsCutAfterTheSecond) {
  const QString longName = QStringLiteral(
      "Police Officer with a very long description that needs three lines or more at this card width, "
      "and then some more words to be sure it goes on and on");
  const QImage oneLine = render(cardNamed(QStringLiteral("Pilot")));
  const QImage cut = render(cardNamed(longName));
  ASSERT_EQ(oneLine.size(), cut.size());
  const QRectF picture = MinifigGridItemView::pictureRect(oneLine.rect());
  const int lineSpacing = QFontMetrics(MinifigGridItemView::nameFont()).lineSpacing();
  const int firstLine = int(picture.bottom()) + MinifigGridItemView::kPictureSpacing;
  // Counts dark pixels in a strip that leaves out 12 columns on either side, so columns 12 to 207
  // of 220 are read and the card's edges stay out of the count.
  const auto darkIn = [&](const QImage& image, int top, int height) {
    return test::countPixels(image, isDark, QRect(12, top, kWidth - 24, height));
  };
  EXPECT_GT(darkIn(oneLine, firstLine, lineSpacing), 10);
  EXPECT_EQ(darkIn(oneLine, firstLine + lineSpacing, lineSpacing), 0);  // the second line stays empty
  EXPECT_GT(darkIn(cut, firstLine + lineSpacing, lineSpacing), 10);
  // Nothing of a third line reaches the padding below the second.
  EXPECT_EQ(darkIn(cut, firstLine + 2 * lineSpacing + 1, oneLine.height() - firstLine - 2 * lineSpacing - 2), 0);
}

TEST(MinifigGridItemView, NamesDrawnFromKeptLayoutsStandWhereDrawnTextStands) {
  const QFont font = MinifigGridItemView::nameFont();
  const int lineSpacing = QFontMetrics(font).lineSpacing();
  // The text starts at 10,10 in an image 40 pixels wider than the line. That leaves 30 columns to
  // the right of the line, where text running over its width would show up instead of being
  // clipped.
  const auto draw = [&](const QString& name, int width) {
    QImage image(width + 40, 2 * lineSpacing + 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    paintCardName(painter, QPointF(10, 10), width, name, font);
    return image;
  };
  // Where the dark pixels of one line lie.
  const auto ink = [&](const QImage& image, int line) {
    // Starts as a null rectangle and grows by one pixel at a time to the box around the dark
    // pixels. A line without ink stays null, which the comparison below relies on.
    QRect bounds;
    const QRect area(0, 10 + line * lineSpacing, image.width(), lineSpacing);
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (isDark(image.pixelColor(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
  };
  const QString longName = QStringLiteral("Police Officer with a very long description that needs three lines");
  struct Case {
    QString name;
    int width;
  };
  // The long name twice at other widths: its lines are kept per width. A word wider than the line
  // is cut at the line's end.
  const Case cases[] = {{QStringLiteral("Pilot"), 200},
                        {longName, 200},
                        {longName, 120},
                        {longName, 200},
                        {QStringLiteral("Supercalifragilisticexpialidocious"), 80}};
  for (const Case& c : cases) {
    // A worker lays its text out as it draws; the main thread draws from its kept layouts.
    QImage drawn;
    // The join comes before the image is read, so the two threads do not touch it at the same time
    // and the captured references stay valid while the worker runs.
    std::thread worker([&] { drawn = draw(c.name, c.width); });
    worker.join();
    const QImage kept = draw(c.name, c.width);
    for (int line = 0; line < 2; ++line) {
      const QRect expected = ink(drawn, line);
      const QRect seen = ink(kept, line);
      SCOPED_TRACE(testing::Message() << c.name.toStdString() << " at " << c.width << ", line " << line);
      // Emptiness is compared first, since the edges of a null rectangle say nothing about
      // position. A short name such as "Pilot" has no ink on its second line and skips the edge
      // checks.
      ASSERT_EQ(seen.isNull(), expected.isNull());
      if (expected.isNull()) continue;
      EXPECT_LE(std::abs(seen.top() - expected.top()), 1);
      EXPECT_LE(std::abs(seen.bottom() - expected.bottom()), 1);
      EXPECT_LE(std::abs(seen.left() - expected.left()), 1);
      EXPECT_LE(std::abs(seen.right() - expected.right()), 1);
      // The line begins at column 10, so at width 80 the cut word may have ink up to column 90.
      EXPECT_LE(seen.right(), 10 + c.width);
    }
  }
}

TEST(MinifigGridItemView, CollectionMarksShowTheCountFromTwoCopiesAndTheLinkOfASetCopy) {
  struct Case {
    int copies;
    bool fromSet;
  };
  // One copy shows neither mark, two show the count, three from a set show both, and zero from a
  // set shows the link without a count.
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{0, true}}) {
    MinifigCard card = cardNamed(QStringLiteral("Pilot"));
    card.copyCount = c.copies;
    card.cameFromSet = c.fromSet;
    const QImage image = render(card);
    EXPECT_EQ(test::countPixels(image, isDark, topTrailing()) > 5, c.copies >= 2) << c.copies;
    EXPECT_EQ(test::countPixels(image, isDark, topLeading()) > 5, c.fromSet) << c.copies;
  }
}

// Follows a picture from the host through the cache to the delegate, then a click back to the
// figure's key. The folder is declared before the cache and the cache before the grid, so they are
// destroyed in the reverse order and the delegate's pointer to the cache stays valid.
TEST(MinifigGridItemView, TheGridShowsBackgroundFreePicturesAndAnnouncesTheClickedFigure) {
  QTemporaryDir folder;
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder.path();
  ImageCacheService images(configuration);
  ImageHost host;
  host.servePicture("/fig.png", {60, 60}, Qt::blue);
  // The items store their key under this role and the grid is told the same role; with two
  // different ones the click would announce an empty key.
  constexpr int keyRole = Qt::UserRole + 1;
  QStandardItemModel model;
  for (const QString& figNum : {QStringLiteral("fig-1"), QStringLiteral("fig-2")}) {
    auto* item = new QStandardItem(figNum);
    item->setData(figNum, keyRole);
    model.appendRow(item);
  }
  const QString url = host.url("/fig.png");
  CardGridView grid(keyRole, new MinifigCardDelegate(
                                 [&](const QModelIndex& index) {
                                   MinifigCard card = cardNamed(index.data(keyRole).toString());
                                   card.item.imgURL = url;
                                   return card;
                                 },
                                 &images));
  grid.setModel(&model);
  grid.resize(520, 600);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  EXPECT_EQ(grid.visualRect(model.index(0, 0)).size(), MinifigGridItemView::cardSize(grid.metrics().columnWidth));
  ASSERT_TRUE(test::waitFor([&] { return grid.cardDelegate()->hasPicture(url); }, 10000));
  // Asks the cache itself, so the test shows that the version without background was kept there
  // and not just that some picture arrived.
  EXPECT_FALSE(images.cachedBackgroundRemovedImage(url, BackgroundRemovalStrategy::vision).isNull());
  // Both cards show this address, yet the host is asked for it once.
  EXPECT_EQ(host.hits("/fig.png"), 1);

  QSignalSpy clicked(&grid, &CardGridView::cardClicked);
  // The click goes to the viewport because visualRect gives viewport coordinates. The second row
  // is used so that an answer fixed to the first row would fail.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(1, 0)).center());
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("fig-2"));
}
