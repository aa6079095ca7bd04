#pragma once

#include "ImageLoader.h"
#include "Images/BackgroundRemovalStrategy.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QPainter;

#include <optional>

namespace pellworth {

class ImageCacheService;

// `image` in `box`: at its own size, on whole device pixels, when a worker fitted it to the box
// (ImageProcessing::fittedInto, which may round up to two pixels away), else scaled to fit.
void drawFittedPicture(QPainter& painter, const QImage& image, const QRectF& box);

// The 40 × 30 thumbnail tile: a quaternary rounded tile with the picture, when there is one,
// fitted on it.
void paintThumbnailTile(QPainter& painter, const QRectF& tile, const QImage& picture);

// A cover's size: the picture (a 3:4 placeholder until there is one) fitted in `maxWidth` × `maxHeight`.
QSize coverSize(const QImage& picture, qreal maxWidth, qreal maxHeight);
// A cover in `box`: the picture, or a rounded tile with a spinner at `spinnerPhase` while it loads
// or a closed book when there is none.
void paintCover(QPainter& painter, const QRectF& box, const QImage& picture, bool loading, int spinnerPhase);
// Where a card's picture is fitted in `card`.
QRectF cardPictureBox(const QRectF& card);
// A card's picture filling `card`: on a rounded tile, or the tile with a spinner at `spinnerPhase`
// while it loads or with the photo symbol when there is none.
void paintCardTile(QPainter& painter, const QRectF& card, const QImage& picture, bool loading, int spinnerPhase);

// The one view for a catalog picture. It shows a picture that is already in memory in its
// first frame, loads the picture when it comes on screen, and shows a loading or failure
// appearance of its display size until the picture is there.
class BrickImage : public QWidget {
  Q_OBJECT
 public:
  struct DisplaySize {
    enum class Kind { inlineSquare, card, hero, cover, thumbnail, preview };
    Kind kind = Kind::thumbnail;
    qreal value = 0;  // side, aspect ratio, height or maximum height

    static DisplaySize inlineSide(qreal side) { return {Kind::inlineSquare, side}; }
    static DisplaySize card(qreal aspectRatio) { return {Kind::card, aspectRatio}; }
    static DisplaySize hero(qreal height) { return {Kind::hero, height}; }
    static DisplaySize cover(qreal maxHeight) { return {Kind::cover, maxHeight}; }
    static DisplaySize thumbnail() { return {Kind::thumbnail, 0}; }
    static DisplaySize preview() { return {Kind::preview, 0}; }

    // Thumbnails for `thumbnail` and for inline squares of at most 80 points.
    bool usesThumbnails() const { return kind == Kind::thumbnail || (kind == Kind::inlineSquare && value <= 80); }
  };

  static constexpr int kPreviewPadding = 16;
  static constexpr qreal kPreviewSide = 600;

  // `service`: the cache to use; the shared one when none is given.
  BrickImage(std::optional<QString> urlString, DisplaySize displaySize, QStringList fallbackURLs = {},
             std::optional<BackgroundRemovalStrategy> backgroundRemoval = {}, QWidget* parent = nullptr,
             ImageCacheService* service = nullptr);

  // Shows another picture in this view: the old picture, failure and load are dropped first.
  void setURLString(std::optional<QString> urlString);
  std::optional<QString> urlString() const { return urlString_; }
  DisplaySize displaySize() const { return displaySize_; }
  // A cover is also no wider than this (a card's width); unbounded when not set.
  void setMaximumCoverWidth(int width);
  const ImageLoader& loader() const { return loader_; }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage memoryLookup() const;
  // The box the picture is fitted into, in points.
  QSizeF pictureBox() const;
  QRectF cardRect() const;
  QRectF heroPictureBox() const;
  bool needsFitting() const;
  std::function<QImage()> loadWork() const;
  void loadFromMemoryCache();
  void startLoad();
  void stateChanged();

  enum class Appearance { picture, failure, loading };
  Appearance appearance() const;
  void paintInline(QPainter& painter, Appearance appearance);
  void paintCard(QPainter& painter, Appearance appearance);
  void paintHero(QPainter& painter, Appearance appearance);
  void paintCover(QPainter& painter, Appearance appearance);
  void paintThumbnail(QPainter& painter);
  void paintPreview(QPainter& painter, Appearance appearance);
  void paintSpinnerAt(QPainter& painter, QPointF centre, qreal diameter);

  std::optional<QString> urlString_;
  DisplaySize displaySize_;
  qreal maximumCoverWidth_ = 1e6;
  QStringList fallbackURLs_;
  std::optional<BackgroundRemovalStrategy> backgroundRemoval_;
  ImageCacheService* service_;
  ImageLoader loader_;
  QTimer spinnerTimer_;
  int spinnerPhase_ = 0;
};

}  // namespace pellworth
