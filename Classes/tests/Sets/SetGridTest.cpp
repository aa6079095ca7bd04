#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "PixelCount.h"
#include "PlatformAdjustments.h"
#include "TimeBounds.h"
#include "Views/Sets/CardPainting.h"
#include "Views/Sets/GridSizing.h"
#include "Views/Sets/SetCardDelegate.h"
#include "Views/Sets/SetCardGridView.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;
using pellworth::test::ImageHost;

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kUrlRole = Qt::UserRole + 2;

// A list of set numbers (the key) with optional picture addresses, and the cards they make.
void addCard(QStandardItemModel& model, const QString& number, const QString& url = {}) {
  auto* item = new QStandardItem(number);
  item->setData(number, kKeyRole);
  item->setData(url, kUrlRole);
  model.appendRow(item);
}

SetCardContent cardOf(const QModelIndex& index) {
  SetCardContent content;
  content.name = QStringLiteral("Set ") + index.data(kKeyRole).toString();
  content.setNumber = index.data(kKeyRole).toString();
  content.imageURL = index.data(kUrlRole).toString();
  return content;
}

}  // namespace

TEST(GridSizing, AdaptiveColumnsFillTheWidthBetweenTheirBounds) {
  struct Case {
    int width;
    GridMetrics expected;
  };
  const Case cases[] = {
      {150, {1, 200, 0}},                        // narrower than one column: one column of the minimum
      {268, {1, 268, 0}},                        // one column takes the whole width
      {416, {2, 200, 0}},                        // two minimum columns and their spacing fit exactly
      {415, {1, 280, 67}},                       // one point less: one column at its maximum, centred
      {500, {2, 242, 0}},  {600, {2, 280, 12}},  // both at their maximum, the row centred
      {650, {3, 206, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adaptiveGridMetrics(c.width), c.expected) << "width " << c.width;
  }
}

TEST(GridSizing, CardHeightFollowsTheFourByThreePicture) {
  EXPECT_EQ(SetCardGeometry::imageHeight(220), 150);
  const QSize narrow = SetCardGeometry::cardSize(200);
  const QSize wide = SetCardGeometry::cardSize(280);
  EXPECT_EQ(narrow.width(), 200);
  EXPECT_EQ(wide.height() - narrow.height(), SetCardGeometry::imageHeight(280) - SetCardGeometry::imageHeight(200));
  // Room for two lines of the name and a caption line below the picture.
  EXPECT_GE(narrow.height(),
            10 + SetCardGeometry::imageHeight(200) + 8 + 2 * QFontMetrics(SetCardGeometry::nameFont()).lineSpacing());
}

class SetGridViewTest : public ::testing::Test {
 protected:
  SetGridViewTest() {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = folder_.path();
    images_ = std::make_unique<ImageCacheService>(configuration);
  }

  QTemporaryDir folder_;
  std::unique_ptr<ImageCacheService> images_;
};

TEST_F(SetGridViewTest, CardsWrapIntoTheAdaptiveColumns) {
  QStandardItemModel model;
  for (int i = 0; i < 7; ++i) addCard(model, QStringLiteral("%1-1").arg(1000 + i));
  SetCardGridView grid(kKeyRole, cardOf, nullptr, images_.get());
  grid.setModel(&model);
  grid.resize(520, 900);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

  const GridMetrics metrics = grid.metrics();
  ASSERT_EQ(metrics.columns, 2);
  const QSize card = SetCardGeometry::cardSize(metrics.columnWidth);
  QList<int> lefts;
  QList<int> tops;
  for (int row = 0; row < model.rowCount(); ++row) {
    const QRect rect = grid.visualRect(model.index(row, 0));
    EXPECT_EQ(rect.size(), card) << "card " << row;
    if (!lefts.contains(rect.left())) lefts.append(rect.left());
    if (!tops.contains(rect.top())) tops.append(rect.top());
  }
  ASSERT_EQ(lefts.size(), 2);
  EXPECT_EQ(lefts[1] - lefts[0], metrics.columnWidth + 16);
  ASSERT_EQ(tops.size(), 4);
  EXPECT_EQ(tops[1] - tops[0], card.height() + 16);
  // The cards fit across the viewport, none cut off at the trailing edge.
  EXPECT_LE(grid.viewport()->mapTo(&grid, QPoint(lefts[1] + card.width(), 0)).x(), grid.width());

  grid.resize(700, 900);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.metrics().columns, 3);
  EXPECT_EQ(grid.visualRect(model.index(0, 0)).width(), grid.metrics().columnWidth);
}

TEST_F(SetGridViewTest, ClickAnnouncesTheKeyAndTheSelectedCardIsPaintedWithTheAccent) {
  QStandardItemModel model;
  addCard(model, QStringLiteral("10-1"));
  addCard(model, QStringLiteral("20-1"));
  SetCardGridView grid(kKeyRole, cardOf, nullptr, images_.get());
  grid.setModel(&model);
  grid.resize(520, 600);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  QSignalSpy clicked(&grid, &SetCardGridView::cardClicked);

  const QRect second = grid.visualRect(model.index(1, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("20-1"));
  // The owner decides: nothing is selected until it sets the key.
  EXPECT_FALSE(grid.selectedKey().isValid());

  grid.setSelectedKey(QStringLiteral("20-1"));
  const QImage shot = grid.viewport()->grab().toImage();
  const QColor outline = shot.pixelColor(second.center().x(), second.top() + 1);
  const QColor plain = shot.pixelColor(grid.visualRect(model.index(0, 0)).center().x(), second.top() + 1);
  EXPECT_EQ(outline.rgb(), accentColor().rgb());
  EXPECT_NE(plain.rgb(), accentColor().rgb());
}

// The arrow keys move the selection on from the selected card, wherever it was chosen; the owner
// hears of each card reached as of a click.
TEST_F(SetGridViewTest, ArrowKeysMoveTheSelectionThroughTheColumnsAndRows) {
  QStandardItemModel model;
  for (int i = 0; i < 7; ++i) addCard(model, QStringLiteral("%1-1").arg(i));
  SetCardGridView grid(kKeyRole, cardOf, nullptr, images_.get());
  grid.setModel(&model);
  grid.resize(520, 600);  // two columns
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  ASSERT_EQ(grid.metrics().columns, 2);
  QObject::connect(&grid, &SetCardGridView::cardClicked, &grid, &SetCardGridView::setSelectedKey);
  const struct {
    const char* selectedBefore;  // set by the owner first; null keeps the selection
    Qt::Key key;
    const char* selected;
  } cases[] = {
      {"", Qt::Key_Right, "0-1"},  // nothing selected: the first card
      {nullptr, Qt::Key_Right, "1-1"}, {nullptr, Qt::Key_Down, "3-1"}, {nullptr, Qt::Key_Left, "2-1"},
      {nullptr, Qt::Key_Up, "0-1"},    {nullptr, Qt::Key_End, "6-1"},  {"4-1", Qt::Key_Up, "2-1"},
      {nullptr, Qt::Key_Home, "0-1"},
  };
  for (const auto& c : cases) {
    if (c.selectedBefore)
      grid.setSelectedKey(*c.selectedBefore ? QVariant(QString::fromLatin1(c.selectedBefore)) : QVariant());
    QTest::keyClick(&grid, c.key);
    EXPECT_EQ(grid.selectedKey().toString(), QString::fromLatin1(c.selected))
        << "key " << int(c.key) << " to " << c.selected;
  }
}

TEST_F(SetGridViewTest, OnlyVisibleCardsRequestTheirPictures) {
  ImageHost host;
  QStandardItemModel model;
  for (int i = 0; i < 60; ++i) {
    const std::string path = "/set" + std::to_string(i) + ".png";
    host.servePicture(path, {80, 60}, Qt::blue);
    addCard(model, QStringLiteral("%1-1").arg(i), host.url(path));
  }
  SetCardGridView grid(kKeyRole, cardOf, nullptr, images_.get());
  grid.setModel(&model);
  grid.resize(480, 500);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  ASSERT_TRUE(test::waitFor([&] { return host.totalHits() > 0 && grid.cardDelegate()->pendingCount() == 0; }, 10000));
  QTest::qWait(50);
  const int firstScreen = host.totalHits();
  EXPECT_GE(firstScreen, 2);
  EXPECT_LE(firstScreen, 6);  // two columns, at most three rows in view
  EXPECT_EQ(host.hits("/set59.png"), 0);
  EXPECT_TRUE(grid.cardDelegate()->hasPicture(host.url("/set0.png")));

  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  ASSERT_TRUE(test::waitFor([&] { return host.hits("/set59.png") == 1; }, 10000));
  EXPECT_LT(host.totalHits(), 20);
}

// ---- card contents ----

TEST(SetCardContents, CountBadgeAndSpokenTextFollowTheMarks) {
  SetCardContent card;
  card.name = QStringLiteral("Ultimate Falcon");
  card.setNumber = QStringLiteral("10179");
  card.year = QStringLiteral("2007");
  card.pieces = QStringLiteral("5,195 pcs");
  for (const int copies : {0, 1}) {
    card.copyCount = copies;
    EXPECT_TRUE(card.countBadge().isEmpty()) << copies;
  }
  EXPECT_EQ(card.accessibleText(), QStringLiteral("Ultimate Falcon, 10179, 2007, 5,195 pcs"));
  card.copyCount = 2;
  card.isFavorite = true;
  card.isOwned = true;
  EXPECT_EQ(card.countBadge(), localizedFormat(QStringLiteral("setList.copyCount.%lld"), {2}));
  EXPECT_EQ(card.accessibleText(), QStringList({QStringLiteral("Ultimate Falcon, 10179, 2007, 5,195 pcs"),
                                                localized(QStringLiteral("accessibility.inCollection")),
                                                localizedFormat(QStringLiteral("accessibility.copyCount.%lld"), {2}),
                                                localized(QStringLiteral("accessibility.favorited"))})
                                       .join(QStringLiteral(", ")));
  // An empty name or number is not read out as an empty item.
  SetCardContent bare;
  bare.year = QStringLiteral("0");
  EXPECT_EQ(bare.accessibleText(), QStringLiteral("0"));
}

TEST(SetCardContents, BadgesAndStarArePainted) {
  const QSize size = SetCardGeometry::cardSize(220);
  const auto render = [&](const SetCardContent& content) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintSetCard(painter, image.rect(), content, {}, false);
    return image;
  };
  const auto countColour = [](const QImage& image, const QRect& area, auto test) {
    return test::countPixels(image, test, area);
  };
  const auto greenish = test::isGreen;
  const auto yellowish = test::isYellow;
  const QRect badgeCorner(size.width() - 50, 10, 40, 30);
  const QRect infoRow(10, size.height() - 30, size.width() - 20, 20);

  SetCardContent plain;
  plain.name = QStringLiteral("A name long enough to need a second line and then some more words to cut");
  plain.setNumber = QStringLiteral("10179");
  EXPECT_EQ(countColour(render(plain), badgeCorner, greenish), 0);
  EXPECT_EQ(countColour(render(plain), infoRow, yellowish), 0);

  SetCardContent owned = plain;
  owned.isOwned = true;
  EXPECT_GT(countColour(render(owned), badgeCorner, greenish), 10);

  SetCardContent favourite = plain;
  favourite.isFavorite = true;
  EXPECT_GT(countColour(render(favourite), infoRow, yellowish), 5);

  // The copy count sits in the same corner; one copy shows nothing there.
  const auto darkish = [](const QColor& c) { return c.lightness() < 100; };
  SetCardContent copies = plain;
  copies.copyCount = 1;
  EXPECT_EQ(countColour(render(copies), badgeCorner, darkish), 0);
  copies.copyCount = 3;
  EXPECT_GT(countColour(render(copies), badgeCorner, darkish), 5);
}

// A card without its picture copies its tile from a kept picture: at whole and fractional places,
// with and without smoothing, it shows the tile as drawn directly (on a device no kept picture
// stands in for), the second card (from the kept picture) as the first.
TEST(CardPictures, AMissingPicturesTileLooksAsDrawnDirectly) {
  const QSize size(200, 160);
  const auto blank = [&] {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  };
  for (const QRectF& box : {QRectF(10, 10, 150, 112), QRectF(20.5, 6.25, 120, 90)}) {
    for (const bool smooth : {false, true}) {
      const auto draw = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        paintCardPicture(painter, box, QImage());
      };
      QPicture recorded;
      QPainter recorder(&recorded);
      draw(recorder);
      recorder.end();
      QImage direct = blank();
      QPainter(&direct).drawPicture(0, 0, recorded);
      for (int round = 0; round < 2; ++round) {
        QImage copied = blank();
        QPainter painter(&copied);
        draw(painter);
        painter.end();
        // Antialiased edges may round a few steps apart; a wrong tile differs all over.
        EXPECT_LE(test::differingPixels(copied, direct, 8), int(box.width() * box.height() / 50))
            << box.x() << ", " << box.y() << (smooth ? " smooth" : "") << ", round " << round;
      }
    }
  }
}
