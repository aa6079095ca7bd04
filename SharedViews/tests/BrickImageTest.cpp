/*
 * Loads pictures through views, a preview popover and a list delegate from a local image host,
 * then checks the rendered pixels, the sizes and how often the host was asked. The fixture gives
 * each of its tests its own cache folder, host and service, so hit counts start at zero and
 * nothing is cached beforehand. A test builds a view, shows it to start the load, waits until it
 * settles and then looks at the result. Holding the host's answers keeps a load in flight while a
 * view is hidden, repainted or destroyed.
 */
#include "BrickImage.h"
#include "BrickImageDelegate.h"
#include "Concurrency/ServiceThreads.h"
#include "ImageHost.h"
#include "ImagePreviewPopover.h"
#include "Images/ImageCacheService.h"
#include "PlatformAdjustments.h"
#include "RenderSupport.h"
#include "SilentServer.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace pellworth;
using Size = BrickImage::DisplaySize;
using pellworth::test::ImageHost;

namespace {

constexpr auto kFloodFill = BackgroundRemovalStrategy::floodFill;

class BrickImageTest : public ::testing::Test {
 protected:
  // The two pictures differ in shape as well as colour: blue is 2:1 and green is 4:3, so a size
  // check also tells which one arrived. Other paths, such as /missing.png, are not served and
  // stand for failed loads.
  BrickImageTest() {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = folder_.path();
    service_ = std::make_unique<ImageCacheService>(configuration);
    host_.servePicture("/blue.png", {200, 100}, Qt::blue);
    host_.servePicture("/green.png", {120, 90}, Qt::green);
  }

  // The view gets a plain pointer to the fixture's service. Views are locals of a test body, so
  // they are gone before the fixture destroys the service.
  std::unique_ptr<BrickImage> view(std::optional<QString> url, Size size, QStringList fallbacks = {},
                                   std::optional<BackgroundRemovalStrategy> strategy = {}) {
    return std::make_unique<BrickImage>(url, size, fallbacks, strategy, nullptr, service_.get());
  }
  // True once nothing is loading, whether the load succeeded, failed or did not start. Call it
  // after show() or a change of URL, and check image() or failed() separately to learn the
  // outcome.
  static bool settles(const BrickImage& image) {
    return test::waitFor([&] { return !image.loader().isLoading(); }, 5000);
  }

  // Members are destroyed in reverse order: the service goes first, while the host it asks and the
  // folder it was given still exist.
  QTemporaryDir folder_;
  ImageHost host_;
  std::unique_ptr<ImageCacheService> service_;
};

}  // namespace

TEST(BrickImageSizes, ThumbnailModeForSmallSizes) {
  EXPECT_TRUE(Size::thumbnail().usesThumbnails());
  // The limit is inclusive: 80 still uses thumbnails and 80.5 does not. The sizes in the loop
  // below use full pictures whatever their number.
  EXPECT_TRUE(Size::inlineSide(36).usesThumbnails());
  EXPECT_TRUE(Size::inlineSide(80).usesThumbnails());
  EXPECT_FALSE(Size::inlineSide(80.5).usesThumbnails());
  for (const Size size : {Size::card(1), Size::hero(200), Size::cover(120), Size::preview()}) {
    EXPECT_FALSE(size.usesThumbnails());
  }
}

TEST_F(BrickImageTest, SmallInlineLoadsAThumbnailLargerOneAFullPicture) {
  const QString url = host_.url("/blue.png");
  auto small = view(url, Size::inlineSide(80));
  small->show();
  ASSERT_TRUE(settles(*small));
  // The 200 x 100 picture fitted into a side of 80 is scaled by 0.4, giving 80 x 40.
  EXPECT_EQ(small->loader().image().size(), QSize(80, 40));
  EXPECT_FALSE(service_->cachedThumbnail(url, std::nullopt).isNull());

  auto large = view(url, Size::inlineSide(81));
  large->show();
  ASSERT_TRUE(settles(*large));
  // The full picture, fitted to the square it is drawn in.
  EXPECT_EQ(large->loader().image().size(), QSize(81, 40));
  EXPECT_FALSE(service_->cachedImage(url).isNull());
  const QImage drawn = test::rendered(*large);
  EXPECT_EQ(drawn.size(), QSize(81, 81));
  EXPECT_TRUE(test::near(test::at(drawn, 40, 40), Qt::blue));
  // About 40 of the 81 rows hold the picture, roughly rows 20 to 60, so row 5 lies in the empty
  // band above it.
  EXPECT_EQ(test::at(drawn, 40, 5).alpha(), 0);  // letterboxed: a 2:1 picture in a square
}

TEST_F(BrickImageTest, PictureInMemoryShowsInTheFirstFrameWithoutLoading) {
  const QString url = host_.url("/green.png");
  // Fills the cache with the same URL and strategy as the tile uses. The hits are counted only
  // afterwards, so this fetch does not count against the tile.
  ASSERT_FALSE(service_->thumbnail(url, kFloodFill).isNull());
  const int hits = host_.totalHits();
  auto tile = view(url, Size::thumbnail(), {}, kFloodFill);
  EXPECT_FALSE(tile->loader().image().isNull());
  EXPECT_TRUE(test::near(test::at(test::rendered(*tile), 20, 15), Qt::green));
  tile->show();
  EXPECT_FALSE(tile->loader().isLoading());
  // A request started by mistake would reach the host only after a moment; the wait gives it time
  // to be counted.
  QTest::qWait(50);
  EXPECT_EQ(host_.totalHits(), hits);
}

TEST_F(BrickImageTest, FailedThumbnailLooksLikeTheLoadingTile) {
  auto tile = view(host_.url("/missing.png"), Size::thumbnail(), {}, kFloodFill);
  // Taken before show(), so this is the tile as it looks before any load has ended. The same look
  // after the failure means that a list does not flicker when a picture is missing.
  const QImage loading = test::rendered(*tile);
  tile->show();
  ASSERT_TRUE(settles(*tile));
  EXPECT_TRUE(tile->loader().failed());
  EXPECT_EQ(test::rendered(*tile), loading);
  EXPECT_EQ(tile->size(), QSize(40, 30));
  EXPECT_GT(test::at(loading, 20, 15).alpha(), 0);  // the quaternary tile
}

TEST_F(BrickImageTest, CoverPlaceholderThenPictureNoTallerThanItsMaximum) {
  auto missing = view(host_.url("/missing.png"), Size::cover(120));
  EXPECT_EQ(missing->size(), QSize(90, 120));
  const QImage loading = test::rendered(*missing);
  missing->show();
  ASSERT_TRUE(settles(*missing));
  EXPECT_TRUE(missing->loader().failed());
  EXPECT_EQ(missing->size(), QSize(90, 120));
  EXPECT_NE(test::rendered(*missing), loading);  // the book symbol replaces the spinner

  auto cover = view(host_.url("/blue.png"), Size::cover(120));
  cover->show();
  ASSERT_TRUE(settles(*cover));
  // The maximum height of 120 decides the size: the 200 x 100 picture is enlarged by 1.2 to 240 x
  // 120, and the view gives up its 90 x 120 placeholder shape.
  EXPECT_EQ(cover->size(), QSize(240, 120));
  EXPECT_TRUE(test::near(test::at(test::rendered(*cover), 120, 60), Qt::blue));
}

// A preview whose picture cannot be had (missing, or no network to fetch it from a server that
// would never answer) shows the missing-picture tile of the thumbnails, not a spinner without end.
TEST_F(BrickImageTest, AFailedPreviewShowsTheMissingPictureTileInsteadOfItsSpinner) {
  test::SilentServer silent;
  ImageCacheConfiguration offline;
  offline.applicationFolder = folder_.filePath("offline");
  // The service must fail the load because it is told there is no network. If it asked the silent
  // server instead, the load would stay open and settles() would run out of time.
  offline.isOffline = [] { return true; };
  ImageCacheService offlineService(offline);
  const QSize frame(400 + 2 * BrickImage::kPreviewPadding, 400 + 2 * BrickImage::kPreviewPadding);
  const std::pair<const char*, std::unique_ptr<BrickImage>> cases[] = {
      {"missing", view(host_.url("/missing.png"), Size::preview())},
      {"offline", std::make_unique<BrickImage>(silent.baseUrl() + "/part.png", Size::preview(), QStringList(),
                                               kFloodFill, nullptr, &offlineService)},
  };
  for (const auto& [name, preview] : cases) {
    const QImage loading = test::rendered(*preview);
    preview->show();
    ASSERT_TRUE(settles(*preview)) << name;
    EXPECT_TRUE(preview->loader().failed()) << name;
    EXPECT_EQ(preview->size(), frame) << name;
    const QImage drawn = test::rendered(*preview);
    EXPECT_NE(drawn, loading) << name << ": the spinner is gone";
    const QColor tile = test::at(drawn, frame.width() / 2, frame.height() / 2);
    EXPECT_GT(tile.alpha(), 0) << name << ": the quaternary tile";
    // The points lie at the middle, just above it, and towards two corners. What is left of a
    // spinner, or a tile smaller than the frame, would give one of them another colour.
    for (const QPoint point : {QPoint(frame.width() / 2, frame.height() / 2 - 12), QPoint(40, 40), QPoint(390, 60)})
      EXPECT_EQ(test::at(drawn, point.x(), point.y()), tile) << name << ": one plain tile";
    // Two renderings 200 ms apart must be identical, which an animation still running would break.
    QTest::qWait(200);
    EXPECT_EQ(test::rendered(*preview), drawn) << name << ": nothing turns";
  }
}

// The popover opens at its spinner's size; a picture larger than that must not carry it off the
// screen, beside an anchor at the screen's right edge as well as at its left.
TEST_F(BrickImageTest, APreviewThatGrowsWithItsPictureStaysInsideTheScreen) {
  host_.servePicture("/wide.png", {1200, 900}, Qt::red);
  host_.servePicture("/wider.png", {1200, 800}, Qt::red);
  QWidget window;
  const QRect available = window.screen()->availableGeometry();
  // The window fills the available area, so an anchor near one of its edges is also near that edge
  // of the screen.
  window.setGeometry(available);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Each case has a picture of its own. With a shared one, the second popover could find it in
  // memory and open at its final size, and the wait for a change of size would fail.
  const std::pair<QRect, const char*> cases[] = {{QRect(available.width() - 90, 300, 80, 80), "/wide.png"},
                                                 {QRect(10, 300, 80, 80), "/wider.png"}};
  for (const auto& [area, path] : cases) {
    QPointer<ImagePreviewPopover> popover =
        ImagePreviewPopover::open(&window, area, host_.url(path), kFloodFill, service_.get());
    // Read before the event loop runs again, so this is still the size around the spinner.
    const QSize opened = popover->frameGeometry().size();
    auto* picture = popover->findChild<BrickImage*>();
    ASSERT_TRUE(settles(*picture));
    // The popover may resize only after the loader has settled, so the new size is waited for
    // separately.
    ASSERT_TRUE(test::waitFor([&] { return popover->frameGeometry().size() != opened; }, 2000))
        << "the picture makes the popover larger";
    EXPECT_TRUE(available.contains(popover->frameGeometry()))
        << popover->frameGeometry().x() << "," << popover->frameGeometry().y() << " "
        << popover->frameGeometry().width() << "x" << popover->frameGeometry().height();
    popover->close();
    // The QPointer turns null when the popover is deleted, so this also checks that closing it
    // destroys it.
    ASSERT_TRUE(test::waitFor([&] { return popover.isNull(); }, 2000));
  }
}

TEST_F(BrickImageTest, NoURLNeverLoads) {
  auto empty = view(std::nullopt, Size::card(1));
  empty->show();
  EXPECT_FALSE(empty->loader().isLoading());
  QTest::qWait(50);
  EXPECT_FALSE(empty->loader().failed());
  EXPECT_EQ(host_.totalHits(), 0);
}

TEST_F(BrickImageTest, NoURLLooksLikeAMissingPictureNotLikeALoadingOne) {
  for (const Size size : {Size::hero(100), Size::cover(120), Size::card(1)}) {
    auto empty = view(std::nullopt, size);
    auto missing = view(host_.url("/missing.png"), size);
    empty->resize(160, 120);
    missing->resize(160, 120);
    missing->show();
    ASSERT_TRUE(settles(*missing));
    ASSERT_TRUE(missing->loader().failed());
    empty->show();
    // Images of different sizes do not compare equal, so the views are brought to one size again
    // in case loading or showing has resized them.
    missing->resize(empty->size());
    EXPECT_EQ(test::rendered(*empty), test::rendered(*missing));
  }
}

// Cards without their picture copy one kept tile: after the application's colours change (light
// to dark) a card draws the new colours, and back again the old ones.
TEST_F(BrickImageTest, ACardWithoutItsPictureTakesTheApplicationsColours) {
  auto empty = view(std::nullopt, Size::card(1));
  empty->resize(160, 120);
  empty->show();
  const QPalette light = QApplication::palette();
  const QImage onLight = test::rendered(*empty);
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
  QApplication::setPalette(dark);
  const QImage onDark = test::rendered(*empty);
  // The palette belongs to the whole application. It is put back before the checks, both for the
  // last rendering here and for the tests that follow.
  QApplication::setPalette(light);
  EXPECT_NE(onLight, onDark);
  EXPECT_EQ(test::rendered(*empty), onLight);
}

TEST_F(BrickImageTest, LeavingTheScreenCancelsAndComingBackLoadsAgain) {
  const QString url = host_.url("/green.png");
  auto card = view(url, Size::card(4.0 / 3));
  // The host must hold its answers before the card is shown; otherwise the small picture could
  // arrive before hide() and there would be no load to cancel.
  host_.hold();
  card->show();
  ASSERT_TRUE(host_.waitForOpen(1));
  card->hide();
  EXPECT_FALSE(card->loader().isLoading());
  host_.release();
  // Time for the released answer to arrive. A cancelled load must neither deliver its picture nor
  // count as failed, since either would keep the card from starting clean when shown again.
  QTest::qWait(200);
  EXPECT_TRUE(card->loader().image().isNull());
  EXPECT_FALSE(card->loader().failed());
  card->show();
  ASSERT_TRUE(settles(*card));
  EXPECT_FALSE(card->loader().image().isNull());
}

TEST_F(BrickImageTest, ReusedViewDropsThePictureWhenItsURLChanges) {
  auto hero = view(host_.url("/blue.png"), Size::hero(200));
  hero->resize(300, 200);
  hero->show();
  ASSERT_TRUE(settles(*hero));
  ASSERT_FALSE(hero->loader().image().isNull());

  hero->setURLString(host_.url("/missing.png"));
  // Checked without waiting: setURLString() itself drops the picture, so a reused view does not
  // show the old one under the new URL while it loads.
  EXPECT_TRUE(hero->loader().image().isNull());
  EXPECT_FALSE(test::contains(test::rendered(*hero), Qt::blue, 10));
  ASSERT_TRUE(settles(*hero));
  EXPECT_TRUE(hero->loader().failed());

  hero->setURLString(host_.url("/green.png"));
  // A new URL also clears the failure of the one before it.
  EXPECT_FALSE(hero->loader().failed());
  ASSERT_TRUE(settles(*hero));
  EXPECT_TRUE(test::contains(test::rendered(*hero), Qt::green, 10));
}

TEST_F(BrickImageTest, FallbackListIsAskedInOrderAndCachedUnderTheFirstURL) {
  const QString primary = host_.url("/missing-set.jpg");
  auto card = view(primary, Size::card(1), {host_.url("/also-missing.png"), host_.url("/green.png")});
  card->show();
  ASSERT_TRUE(settles(*card));
  EXPECT_EQ(card->loader().image().size(), QSize(144, 108));  // the 120 × 90 green one, fitted to the card
  EXPECT_EQ(host_.hits("/missing-set.jpg"), 1);
  EXPECT_EQ(host_.hits("/also-missing.png"), 1);
  // The picture came from the last fallback but is found under the primary URL, so a later lookup
  // need not walk the list of missing ones again.
  EXPECT_FALSE(service_->cachedImage(primary).isNull());
}

TEST_F(BrickImageTest, ListDelegateLoadsEachThumbnailOnceAndRepaints) {
  QStandardItemModel model;
  for (const char* path : {"/blue.png", "/green.png", "/missing.png", "/blue.png"}) {
    auto* item = new QStandardItem;
    item->setData(host_.url(path), Qt::UserRole);
    model.appendRow(item);
  }
  QListView list;
  list.setModel(&model);
  // setItemDelegate() does not take ownership; the list owns the delegate because it is passed as
  // its parent.
  auto* delegate = new BrickImageDelegate(Qt::UserRole, kFloodFill, &list, service_.get());
  list.setItemDelegate(delegate);
  list.resize(80, 200);
  list.show();
  (void)test::rendered(list);  // the first paint asks for every picture
  // The pending count alone could be zero before anything was asked. Three hits, one for each
  // different URL among the four rows, show that the loads did happen.
  ASSERT_TRUE(test::waitFor([&] { return delegate->pendingCount() == 0 && host_.totalHits() >= 3; }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(host_.hits("/blue.png"), 1);
  EXPECT_EQ(host_.hits("/missing.png"), 1);
  const QImage drawn = test::rendered(*list.viewport());
  const QRect first = list.visualRect(model.index(0, 0));
  const QRect second = list.visualRect(model.index(1, 0));
  EXPECT_TRUE(test::near(test::at(drawn, first.center().x(), first.center().y()), Qt::blue, 30));
  EXPECT_TRUE(test::near(test::at(drawn, second.center().x(), second.center().y()), Qt::green, 30));
  // A failed picture is not asked for again on the next paints.
  (void)test::rendered(list);
  QTest::qWait(50);
  EXPECT_EQ(host_.hits("/missing.png"), 1);
}

// A table's first paint asks for every row in view: the paint itself starts nothing, its requests
// start together once the loop turns, and every row still gets its own picture.
TEST_F(BrickImageTest, ListDelegateStartsAPaintsLoadsAfterItAndEveryRowGetsItsPicture) {
  // Rows ten apart share both path and hue: row 13 gets /row3.png and hue 3 * 36 = 108, as row 3
  // does. Serving a path a second time therefore repeats the same picture.
  const auto colour = [](int row) { return QColor::fromHsv((row % 10) * 36, 255, 255); };
  QStandardItemModel model;
  for (int row = 0; row < 20; ++row) {
    const std::string path = "/row" + std::to_string(row % 10) + ".png";  // each picture on two rows
    host_.servePicture(path, {120, 90}, colour(row));
    auto* item = new QStandardItem;
    item->setData(host_.url(path), Qt::UserRole);
    model.appendRow(item);
  }
  QListView list;
  list.setModel(&model);
  auto* delegate = new BrickImageDelegate(Qt::UserRole, std::nullopt, &list, service_.get());
  list.setItemDelegate(delegate);
  // The last loop samples the centre of each row in the viewport's image, so the list must be tall
  // enough to show all twenty.
  list.resize(80, 20 * 34 + 4);
  list.show();
  host_.hold();
  (void)test::rendered(list);
  // Pending loads are counted per picture, not per row, and from the moment they are asked for:
  // twenty rows with ten pictures give 10.
  EXPECT_EQ(delegate->pendingCount(), 10);
  EXPECT_FALSE(service_->isWorking());  // nothing started while painting
  // Paints while the pictures load ask for nothing again.
  (void)test::rendered(list);
  // Waiting turns the event loop, which lets the queued loads start. The paint after it then
  // happens while requests are open, a different state from the paint before it.
  ASSERT_TRUE(test::waitFor([&] { return host_.open() > 0; }, 5000));
  (void)test::rendered(list);
  host_.release();
  ASSERT_TRUE(test::waitFor([&] { return delegate->pendingCount() == 0; }, 5000));
  const QImage drawn = test::rendered(*list.viewport());
  for (int row = 0; row < 20; ++row) {
    EXPECT_EQ(host_.hits("/row" + std::to_string(row % 10) + ".png"), 1) << row;
    const QPoint centre = list.visualRect(model.index(row, 0)).center();
    EXPECT_TRUE(test::near(test::at(drawn, centre.x(), centre.y()), colour(row), 30)) << row;
  }
}

// Pictures that arrive after their list has gone are dropped.
TEST_F(BrickImageTest, ListDelegateGoneBeforeItsPicturesArriveDropsThem) {
  QStandardItemModel model;
  for (const char* path : {"/blue.png", "/green.png"}) {
    auto* item = new QStandardItem;
    item->setData(host_.url(path), Qt::UserRole);
    model.appendRow(item);
  }
  host_.hold();
  {
    // The inner scope destroys the list, and with it the delegate, while the host still holds the
    // answers. The model is declared outside because it must outlive the list.
    QListView list;
    list.setModel(&model);
    list.setItemDelegate(new BrickImageDelegate(Qt::UserRole, kFloodFill, &list, service_.get()));
    list.resize(80, 100);
    (void)test::rendered(list);
    ASSERT_TRUE(test::waitFor([&] { return host_.open() > 0; }, 5000));
  }
  host_.release();
  // The order matters: first the workers finish and hand over their results, then the event loop
  // runs those calls. Checking earlier would end the test before a late result could reach the
  // deleted delegate.
  for (QThreadPool* pool : service_->pools()) ASSERT_TRUE(waitForPool(*pool, test::timeBound(5000)));
  QTest::qWait(20);  // the dropped results' calls run
  EXPECT_EQ(host_.totalHits(), 2);
}

namespace {

// How wide the missing-picture symbol is drawn: the columns holding pixels of its colour.
int missingSymbolWidth(BrickImage& view) {
  view.resize(view.sizeHint());
  QImage image(view.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  view.render(&image);
  const QColor symbol = secondaryForeground();
  // These starting values make a view without the symbol return minus its width, which fails both
  // checks of the caller. Otherwise the result spans the outermost matching columns, gaps
  // included: columns 20 to 39 give 20.
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!test::near(image.pixelColor(x, y), symbol, 8)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return right - left + 1;
}

// A picture square without its picture (the listings and part-containers windows' 60-point
// pictures) drew a symbol about 10 pixels wide where the cards draw the large picture symbol.
TEST(BrickImageMissingPicture, AnInlineSquareDrawsTheCardsSymbol) {
  BrickImage card(std::nullopt, BrickImage::DisplaySize::card(4.0 / 3.0));
  const int expected = missingSymbolWidth(card);
  // Makes sure the card really drew a symbol of some size; a tiny or negative width would make the
  // comparison below pass too easily.
  ASSERT_GE(expected, 16);
  BrickImage square(std::nullopt, BrickImage::DisplaySize::inlineSide(60));
  // The square may be up to a fifth narrower. In whole numbers, a card symbol 16 wide asks for at
  // least 12, so one of 10 fails.
  EXPECT_GE(missingSymbolWidth(square), expected * 4 / 5);
}

}  // namespace
