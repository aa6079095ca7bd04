/*
 * Checks that views paint a picture with exactly as many pixels as the box it covers, both when
 * first shown and after a resize. The fixture serves one 1600×1200 blue picture and gives the
 * views one image cache service; a table of factories builds each view around that picture's URL.
 * For each view the test waits until blue shows and the service is idle, records the pictures
 * drawn, and compares pixels with box. The resize comes only after that wait, so it starts from a
 * view that already has its picture.
 */
#include "BrickImage.h"
#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "Parts/TextRecordingDevice.h"
#include "TimeBounds.h"
#include "Views/Identify/IdentifyCandidateGrid.h"
#include "Views/Minifigs/MinifigCardDelegate.h"
#include "Views/SetDetail/RelatedItemStrip.h"
#include "Views/Sets/SetCardGridView.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pellworth {
namespace {

// The pictures `widget` draws: how many pixels each takes and the device pixels it covers.
QList<test::TextRecordingDevice::Picture> drawnPictures(QWidget& widget) {
  test::TextRecordingDevice device(QSize(2000, 2000), 96);
  {
    // The inner block ends the painter before the pictures are read, and while the device it
    // paints on still exists.
    QPainter painter(&device);
    // DrawChildren without DrawWindowBackground leaves the window's own background out of the
    // record.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  return device.pictures();
}

// Looks for one fully opaque, pure blue pixel. That is enough at any scale, because shrinking a
// picture of a single colour leaves its inner pixels that colour.
bool showsBlue(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  // A new QImage holds uninitialised memory, which could otherwise pass for blue.
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(0, 0, 255)) return true;
    }
  }
  return false;
}

// A picture far larger than any place it is shown in: a view smooth-scaling it as it paints would
// have the main thread wait for Qt's pool.
class PicturesAtTheirOwnSizeTest : public ::testing::Test {
 protected:
  PicturesAtTheirOwnSizeTest() {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = folder_.path();
    // The identify cards ask for floodFill; handing the image back unchanged keeps the blue that
    // showsBlue looks for.
    configuration.removeBackground = [](const QImage& image, BackgroundRemovalStrategy) { return image; };
    service_ = std::make_unique<ImageCacheService>(configuration);
    host_.servePicture("/large.png", {1600, 1200}, Qt::blue);
  }

  // Declared before service_ and so destroyed after it: the folder is removed once the service
  // using it is gone.
  QTemporaryDir folder_;
  test::ImageHost host_;
  std::unique_ptr<ImageCacheService> service_;
};

// A grid of one card that owns its model.
template <typename Grid>
std::unique_ptr<QWidget> gridOfOneCard(std::unique_ptr<Grid> grid) {
  // The grid is the model's parent, so the returned pointer is all a caller has to keep.
  auto* model = new QStandardItemModel(grid.get());
  auto* item = new QStandardItem(QStringLiteral("1-1"));
  // The same role is passed to both grids' constructors below; the two must stay equal.
  item->setData(QStringLiteral("1-1"), Qt::UserRole + 1);
  model->appendRow(item);
  grid->setModel(model);
  grid->resize(520, 600);
  return grid;
}

TEST_F(PicturesAtTheirOwnSizeTest, EveryViewDrawsAPictureAtTheSizeItIsShown) {
  using Size = BrickImage::DisplaySize;
  const QString url = host_.url("/large.png");
  const auto picture = [&](Size size) {
    return std::make_unique<BrickImage>(url, size, QStringList(), std::nullopt, nullptr, service_.get());
  };
  const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    QSize resizedTo;  // a size the view is given after its picture came; none for views of one size
  } cases[] = {
      {"inline", [&] { return picture(Size::inlineSide(120)); }, {}},
      {"card", [&] { return picture(Size::card(4.0 / 3.0)); }, {300, 225}},
      {"hero", [&] { return picture(Size::hero(200)); }, {500, 200}},
      {"cover", [&] { return picture(Size::cover(120)); }, {}},
      {"preview", [&] { return picture(Size::preview()); }, {}},
      {"related cards",
       [&] {
         RelatedItemCard::Content card;
         card.imageURL = url;
         card.name = "Card";
         return std::make_unique<RelatedItemStrip>(QList{card}, nullptr, service_.get());
       },
       {}},
      {"identify cards",
       [&] {
         auto grid = std::make_unique<IdentifyCandidateGrid>(nullptr, service_.get());
         grid->setCards({IdentifyCandidateCard::Content{url, BackgroundRemovalStrategy::floodFill, "Card", "1"}});
         // The height follows from the width, so it is asked for at 200 before the grid is given
         // that width.
         grid->resize(200, grid->heightForWidth(200));
         return grid;
       },
       {400, 200}},
      {"set cards",
       [&] {
         return gridOfOneCard(std::make_unique<SetCardGridView>(
             Qt::UserRole + 1,
             [&](const QModelIndex&) {
               SetCardContent card;
               card.name = "Card";
               card.imageURL = url;
               return card;
             },
             nullptr, service_.get()));
       },
       {700, 600}},
      {"minifigure cards",
       [&] {
         return gridOfOneCard(std::make_unique<CardGridView>(Qt::UserRole + 1, new MinifigCardDelegate(
                                                                                   [&](const QModelIndex&) {
                                                                                     MinifigCard card;
                                                                                     card.item.name = "Card";
                                                                                     card.item.imgURL = url;
                                                                                     return card;
                                                                                   },
                                                                                   service_.get())));
       },
       {700, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QWidget> view = c.make();
    view->show();
    // Pictures, not the symbols and kept tiles drawn around them.
    const auto pictures = [&] {
      QList<test::TextRecordingDevice::Picture> found = drawnPictures(*view);
      // For example, a 24×24 symbol is dropped, while the large picture fitted to 120×90 is kept.
      found.removeIf([](const auto& drawn) { return drawn.pixels.width() < 40 || drawn.pixels.height() < 30; });
      return found;
    };
    const auto atOwnSize = [](const auto& drawn) { return drawn.pixels == drawn.box.size(); };
    // Both conditions are needed: the service may be idle before anything is drawn, and blue may
    // show while it still works on a picture.
    ASSERT_TRUE(test::waitFor([&] { return showsBlue(*view) && !service_->isWorking(); }, 10000));
    const auto shown = pictures();
    // Without this an empty list would pass the loop below unchecked.
    EXPECT_FALSE(shown.isEmpty());
    for (const auto& drawn : shown) {
      EXPECT_TRUE(atOwnSize(drawn)) << drawn.pixels.width() << "×" << drawn.pixels.height() << " pixels drawn on "
                                    << drawn.box.width() << "×" << drawn.box.height();
    }
    // A QSize made from {} is invalid and counts as empty, which ends the case here.
    if (c.resizedTo.isEmpty()) continue;
    view->resize(c.resizedTo);
    // Polled, since the picture for the new size may come later than the resize. The test for an
    // empty list matters because all_of is true when there is nothing to check.
    EXPECT_TRUE(test::waitFor(
        [&] {
          const auto again = pictures();
          return !again.isEmpty() && std::all_of(again.cbegin(), again.cend(), atOwnSize);
        },
        10000))
        << "fitted again after a resize";
  }
}

}  // namespace
}  // namespace pellworth
