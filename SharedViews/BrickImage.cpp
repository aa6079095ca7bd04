/*
 * Draws a picture, a spinner or a placeholder in the shape a DisplaySize asks for, as a widget and
 * as free functions for code that has its own painter. The widget first looks for a thumbnail in
 * memory; otherwise loadWork gives the loader a function that asks the cache service. Showing the
 * widget, a new URL or a new size can start a load, and hiding cancels it. Changes of the loader
 * arrive in stateChanged, which asks again for a picture fitted to an outdated size, or else
 * updates the spinner timer and the widget's size and repaints.
 */
#include "BrickImage.h"

#include "CachedShape.h"
#include "Images/ImageCacheService.h"
#include "PlatformAdjustments.h"
#include "SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pellworth {

namespace {

// The largest rectangle with the proportions of size that fits the box, centred in it; it enlarges
// as well as shrinks. 100 by 50 in a box of 60 by 60 gives 60 by 30, with 15 free above and below.
// An empty size or box gives an empty rectangle.
QRectF fitted(QSizeF size, const QRectF& box) {
  if (size.isEmpty() || box.isEmpty()) return {};
  size.scale(box.size(), Qt::KeepAspectRatio);
  return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Replaces the painter's clip, which then stays in force: a caller that goes on to paint outside
// the rectangle has to save the painter before and restore it after.
void clipRounded(QPainter& painter, const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  painter.setClipPath(path);
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  painter.fillPath(path, quaternaryForeground());
}

void paintTile(QPainter& painter, const QRectF& tile, const QImage& picture) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  clipRounded(painter, tile, 3);
  // Lies under the picture and shows where the picture's proportions leave the tile uncovered or
  // where it is transparent.
  fillRounded(painter, tile, 3);
  if (!picture.isNull()) drawFittedPicture(painter, picture, tile);
  painter.restore();
}

// A point is 1/72 of an inch and a pixel here 1/96, so 48 points become 64 pixels.
qreal pointsToPixels(qreal points) { return points * 96.0 / 72.0; }

// The missing-picture symbol every card and picture tile draws: the photo at the large title's
// size, smaller only where the tile is small.
void paintMissingPicture(QPainter& painter, const QRectF& tile, const QColor& colour) {
  // On a tile of 40 by 30 the symbol is at most 0.6 times 30, or 18, pixels wide.
  const qreal glyph = std::min(pointsToPixels(textStyleFont(TextStyle::largeTitle).pointSizeF()),
                               0.6 * std::min(tile.width(), tile.height()));
  paintSymbol(painter, Symbol::photo, QRectF(tile.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
              colour);
}

}  // namespace

// A picture its worker fitted to `box` (no larger than the box, and short of it on one side by
// less than the two pixels the fitting may round away) is drawn at its own size, on whole device
// pixels: scaling it by so little would only blur it. Another (a thumbnail, or one fitted to the
// size before a resize until it is fitted again) is scaled.
void drawFittedPicture(QPainter& painter, const QImage& image, const QRectF& box) {
  const qreal ratio = image.devicePixelRatio();
  // Compared in device pixels: a box of 100 by 100 at ratio 2 has room for 200 by 200. An image of
  // 200 by 150 leaves 0 and 50 to spare, and as the smaller is under 2 it is drawn unscaled. One
  // of 120 by 90 leaves 80 and 110 and is scaled.
  const QSizeF room = box.size() * ratio;
  const qreal spareWidth = room.width() - image.width();
  const qreal spareHeight = room.height() - image.height();
  if (spareWidth > -0.5 && spareHeight > -0.5 && std::min(spareWidth, spareHeight) < 2) {
    const QPointF corner = box.center() - QPointF(image.width(), image.height()) / ratio / 2;
    // Rounds in device pixels and goes back to logical ones: at ratio 2 a corner at 10.3 becomes
    // 20.6, then 21, then 10.5.
    painter.drawImage(QPointF(std::round(corner.x() * ratio), std::round(corner.y() * ratio)) / ratio, image);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(fitted(image.deviceIndependentSize(), box), image);
}

// Used by both paintCardTile and pictureBox, so that a picture is fitted to the very size it is
// drawn at.
QRectF cardPictureBox(const QRectF& card) { return card.adjusted(8, 8, -8, -8); }

void paintThumbnailTile(QPainter& painter, const QRectF& tile, const QImage& picture) {
  if (picture.isNull()) {
    // A list shows the empty tile on most rows until their pictures arrive.
    paintCachedShape(painter, tile, QStringLiteral("emptyTile.") + QString::number(quaternaryForeground().rgba()),
                     [](QPainter& p, const QRectF& r) { paintTile(p, r, {}); });
    return;
  }
  paintTile(painter, tile, picture);
}

// Without a picture a cover is taken as 3 by 4: a height of 100 with enough width gives 75 by 100.
// Rounding up keeps the result from being smaller than the fitted picture.
QSize coverSize(const QImage& picture, qreal maxWidth, qreal maxHeight) {
  const QSizeF natural = picture.isNull() ? QSizeF(0.75, 1) : picture.deviceIndependentSize();
  const QRectF box = fitted(natural, QRectF(0, 0, maxWidth, maxHeight));
  return {int(std::ceil(box.width())), int(std::ceil(box.height()))};
}

void paintCover(QPainter& painter, const QRectF& box, const QImage& picture, bool loading, int spinnerPhase) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  clipRounded(painter, box, 6);
  if (!picture.isNull()) {
    // Nothing is filled behind the picture: a box from coverSize already has its proportions.
    drawFittedPicture(painter, picture, box);
  } else {
    fillRounded(painter, box, 6);
    if (loading) {
      paintSpinner(painter, box.center(), kSmallSpinner, spinnerPhase, secondaryForeground());
    } else {
      const qreal glyph = pointsToPixels(textStyleFont(TextStyle::title2).pointSizeF());
      paintSymbol(painter, Symbol::bookClosed,
                  QRectF(box.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), secondaryForeground());
    }
  }
  painter.restore();
}

void paintCardTile(QPainter& painter, const QRectF& card, const QImage& picture, bool loading, int spinnerPhase) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Each picture differs, so this path is painted directly and not cached; leaving early, it needs
  // a restore of its own.
  if (!picture.isNull()) {
    clipRounded(painter, card, 8);
    fillRounded(painter, card, 8);
    drawFittedPicture(painter, picture, cardPictureBox(card));
    painter.restore();
    return;
  }
  // A row of cards waiting for their pictures repeats one tile (and the spinner over it), and a
  // rounded clip costs more than the rest of the card: the tile is drawn once per look and copied.
  const QColor symbol = loading ? QColor() : secondaryForeground();
  // The key holds the fill colour and either the loading state or the symbol's colour, so a change
  // of theme does not bring back a tile in the old colours.
  const QString look = QStringLiteral("cardTile.%1.%2")
                           .arg(quaternaryForeground().rgba())
                           .arg(loading ? QStringLiteral("loading") : QString::number(symbol.rgba()));
  paintCachedShape(painter, card, look, [symbol](QPainter& p, const QRectF& tile) {
    p.setRenderHint(QPainter::Antialiasing);
    clipRounded(p, tile, 8);
    fillRounded(p, tile, 8);
    // An invalid colour stands for loading. The spinner is left out of the cached tile because it
    // changes with each phase, and is drawn over the copy below.
    if (symbol.isValid()) paintMissingPicture(p, tile, symbol);
  });
  if (loading) paintSpinner(painter, card.center(), kRegularSpinner, spinnerPhase, secondaryForeground());
  painter.restore();
}

BrickImage::BrickImage(std::optional<QString> urlString, DisplaySize displaySize, QStringList fallbackURLs,
                       std::optional<BackgroundRemovalStrategy> backgroundRemoval, QWidget* parent,
                       ImageCacheService* service)
    : QWidget(parent),
      urlString_(std::move(urlString)),
      displaySize_(displaySize),
      fallbackURLs_(std::move(fallbackURLs)),
      backgroundRemoval_(backgroundRemoval),
      service_(service ? service : &ImageCacheService::shared()) {
  setAttribute(Qt::WA_TranslucentBackground);
  // A thumbnail already in memory is there for the first paint, so no spinner flashes up.
  if (urlString_) loader_.setImage(memoryLookup());
  connect(&loader_, &ImageLoader::changed, this, &BrickImage::stateChanged);
  // Twelve steps of 83 ms make a turn of about one second.
  spinnerTimer_.setInterval(83);
  connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
    spinnerPhase_ = (spinnerPhase_ + 1) % 12;
    update();
  });
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The first two kinds have a size that does not depend on the picture, so it is fixed once here.
  // A cover or preview is sized again by stateChanged when its picture comes.
  switch (displaySize_.kind) {
    case DisplaySize::Kind::inlineSquare:
    case DisplaySize::Kind::thumbnail: setFixedSize(sizeHint()); break;
    case DisplaySize::Kind::card: policy.setHeightForWidth(true); break;
    case DisplaySize::Kind::hero: policy = QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); break;
    case DisplaySize::Kind::cover:
    case DisplaySize::Kind::preview: policy = QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); break;
  }
  if (displaySize_.kind != DisplaySize::Kind::inlineSquare && displaySize_.kind != DisplaySize::Kind::thumbnail) {
    setSizePolicy(policy);
  }
  stateChanged();
}

// Only a thumbnail is shown as the cache holds it: a full-size picture is fitted by a worker.
QImage BrickImage::memoryLookup() const {
  if (!displaySize_.usesThumbnails()) return {};
  // Needs a URL: both callers check for one first.
  return service_->cachedThumbnail(*urlString_, backgroundRemoval_);
}

QSizeF BrickImage::pictureBox() const {
  // An infinite, NaN or negative value becomes 0. For a cover that makes the box empty, and
  // startLoad then asks for nothing.
  const qreal value = std::isfinite(displaySize_.value) ? std::max<qreal>(0, displaySize_.value) : 0;
  switch (displaySize_.kind) {
    case DisplaySize::Kind::inlineSquare:
    case DisplaySize::Kind::thumbnail: return size();
    case DisplaySize::Kind::card: return cardPictureBox(cardRect()).size();
    case DisplaySize::Kind::hero: return heroPictureBox().size();
    // The bounds and not the widget's size: a cover takes its size from the picture, so fitting to
    // that size would feed back into itself.
    case DisplaySize::Kind::cover: return {maximumCoverWidth_, value};
    case DisplaySize::Kind::preview: return {kPreviewSide, kPreviewSide};
  }
  return {};
}

QRectF BrickImage::cardRect() const {
  // The ratio is width over height: 1.5 in a widget of 300 by 300 gives a card of 300 by 200.
  // Zero, a negative number or NaN falls back to a square.
  const qreal ratio = displaySize_.value > 0 ? displaySize_.value : 1;
  return fitted(QSizeF(ratio, 1), QRectF(rect()));
}

QRectF BrickImage::heroPictureBox() const { return QRectF(rect()).adjusted(10, 10, -10, -10); }

bool BrickImage::needsFitting() const {
  // The answer is no while a load runs, so startLoad and stateChanged, which call each other, do
  // not restart a load that is under way.
  if (!isVisible() || !urlString_ || displaySize_.usesThumbnails() || loader_.isLoading()) return false;
  const QSizeF box = pictureBox();
  return !box.isEmpty() && !loader_.isFittedTo(box, devicePixelRatioF());
}

// The work may run later on a worker, so it captures copies of the URLs and the strategy and does
// not touch the widget. The service is captured as a pointer and has to outlive the work.
std::function<QImage()> BrickImage::loadWork() const {
  ImageCacheService* service = service_;
  const QString url = *urlString_;
  const auto strategy = backgroundRemoval_;
  const QStringList all = QStringList{url} + fallbackURLs_;
  // Thumbnails ignore the fallbacks: only the main URL is asked for.
  if (displaySize_.usesThumbnails()) return [=] { return service->thumbnail(url, strategy); };
  if (strategy) {
    if (fallbackURLs_.isEmpty()) return [=] { return service->backgroundRemovedImage(url, *strategy); };
    return [=] { return service->backgroundRemovedImageWithFallbacks(all, *strategy); };
  }
  if (fallbackURLs_.isEmpty()) return [=] { return service->image(url); };
  return [=] { return service->imageWithFallbacks(all); };
}

void BrickImage::setURLString(std::optional<QString> urlString) {
  // The same URL again keeps the picture and any load in progress.
  if (urlString == urlString_) return;
  urlString_ = std::move(urlString);
  // Has to come first: loadFromMemoryCache does nothing while the loader still holds a picture.
  loader_.reset();
  loadFromMemoryCache();
  // A hidden widget loads nothing; showEvent makes up for it.
  if (isVisible() && loader_.image().isNull()) startLoad();
  stateChanged();
}

void BrickImage::setMaximumCoverWidth(int width) {
  // A width of 0 would give an empty box, for which no picture is ever asked.
  const qreal bound = std::max(1, width);
  if (bound == maximumCoverWidth_) return;
  maximumCoverWidth_ = bound;
  stateChanged();
}

void BrickImage::loadFromMemoryCache() {
  if (!urlString_ || !loader_.image().isNull()) return;
  loader_.setImage(memoryLookup());
}

void BrickImage::startLoad() {
  if (!urlString_) return;
  if (displaySize_.usesThumbnails()) {
    // A thumbnail is scaled when it is painted, so the loader gets no box to fit it to.
    loader_.start(*service_, loadWork());
  } else {
    // Not laid out yet: the first size it takes asks for the picture.
    const QSizeF box = pictureBox();
    if (box.isEmpty()) return;
    loader_.start(*service_, loadWork(), box, devicePixelRatioF());
  }
  stateChanged();
}

void BrickImage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The thumbnail may have reached the memory cache since the constructor looked, which saves a
  // load.
  loadFromMemoryCache();
  if (loader_.image().isNull() && !loader_.isLoading()) startLoad();
  stateChanged();
}

// A picture is fitted to where it is drawn: another size asks for it fitted again, and the one held
// is drawn until then.
void BrickImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (needsFitting()) startLoad();
}

void BrickImage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // If no picture has arrived by now, the next showEvent starts over.
  loader_.cancel();
  stateChanged();
}

void BrickImage::stateChanged() {
  // A picture fitted to a place that changed size while it loaded is asked for again.
  if (needsFitting()) return startLoad();
  const bool spinning = isVisible() && appearance() == Appearance::loading;
  // Starting a QTimer that already runs begins its interval anew, so frequent changes would hold
  // the spinner still.
  if (spinning && !spinnerTimer_.isActive()) spinnerTimer_.start();
  if (!spinning) spinnerTimer_.stop();
  if (displaySize_.kind == DisplaySize::Kind::cover || displaySize_.kind == DisplaySize::Kind::preview) {
    // This may bring a resizeEvent, but pictureBox does not depend on the widget's size for these
    // two kinds, so no new fitting follows from it.
    setFixedSize(sizeHint());
  }
  update();
}

BrickImage::Appearance BrickImage::appearance() const {
  // A held picture wins over a running or failed load, so fitting it again does not bring back the
  // spinner.
  if (!loader_.image().isNull()) return Appearance::picture;
  // Nothing will arrive for a record without a picture: no spinner that never ends.
  if (!urlString_) return Appearance::failure;
  // A load that has not started yet counts as loading too.
  return loader_.failed() ? Appearance::failure : Appearance::loading;
}

QSize BrickImage::sizeHint() const {
  const qreal value = std::isfinite(displaySize_.value) ? std::max<qreal>(0, displaySize_.value) : 0;
  const QImage image = loader_.image();
  switch (displaySize_.kind) {
    case DisplaySize::Kind::inlineSquare: return {int(std::ceil(value)), int(std::ceil(value))};
    case DisplaySize::Kind::card: return {160, heightForWidth(160)};
    // Four by three: a value of 300 gives 400 by 300.
    case DisplaySize::Kind::hero: return {int(std::ceil(value * 4 / 3)), int(std::ceil(value))};
    case DisplaySize::Kind::cover: return coverSize(image, maximumCoverWidth_, value);
    case DisplaySize::Kind::thumbnail: return {40, 30};
    case DisplaySize::Kind::preview: {
      // Stands in until the picture arrives. Afterwards the size is that of the picture fitted to
      // the preview's square, plus the padding on each side.
      QSizeF content(400, 400);
      if (!image.isNull())
        content = fitted(image.deviceIndependentSize(), QRectF(0, 0, kPreviewSide, kPreviewSide)).size();
      return {int(std::ceil(content.width())) + 2 * kPreviewPadding,
              int(std::ceil(content.height())) + 2 * kPreviewPadding};
    }
  }
  return {};
}

bool BrickImage::hasHeightForWidth() const { return displaySize_.kind == DisplaySize::Kind::card; }

int BrickImage::heightForWidth(int width) const {
  const qreal ratio = displaySize_.value;
  // Written as a negated comparison so that NaN is caught along with zero and negative ratios,
  // none of which could be divided by below.
  if (displaySize_.kind != DisplaySize::Kind::card || !(ratio > 0) || !std::isfinite(ratio))
    return QWidget::heightForWidth(width);
  // A width of 160 at a ratio of 0.8 gives a height of 200.
  return int(std::lround(width / ratio));
}

void BrickImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance now = appearance();
  switch (displaySize_.kind) {
    case DisplaySize::Kind::inlineSquare: paintInline(painter, now); break;
    case DisplaySize::Kind::card: paintCard(painter, now); break;
    case DisplaySize::Kind::hero: paintHero(painter, now); break;
    case DisplaySize::Kind::cover: paintCover(painter, now); break;
    case DisplaySize::Kind::thumbnail: paintThumbnail(painter); break;
    case DisplaySize::Kind::preview: paintPreview(painter, now); break;
  }
}

void BrickImage::paintSpinnerAt(QPainter& painter, QPointF centre, qreal diameter) {
  paintSpinner(painter, centre, diameter, spinnerPhase_, secondaryForeground());
}

void BrickImage::paintInline(QPainter& painter, Appearance now) {
  const QRectF box(rect());
  if (now == Appearance::picture) return drawFittedPicture(painter, loader_.image(), box);
  if (now == Appearance::loading) return paintSpinnerAt(painter, box.center(), kSmallSpinner);
  fillRounded(painter, box, 6);
  paintMissingPicture(painter, box, secondaryForeground());
}

void BrickImage::paintCard(QPainter& painter, Appearance now) {
  paintCardTile(painter, cardRect(), loader_.image(), now == Appearance::loading, spinnerPhase_);
}

void BrickImage::paintHero(QPainter& painter, Appearance now) {
  const QRectF hero(rect());
  // Not restored afterwards: the painter lives only as long as this paint event, and its clip ends
  // with it.
  clipRounded(painter, hero, 12);
  fillRounded(painter, hero, 12);
  if (now == Appearance::picture) return drawFittedPicture(painter, loader_.image(), heroPictureBox());
  if (now == Appearance::loading) return paintSpinnerAt(painter, hero.center(), kRegularSpinner);
  const qreal glyph = pointsToPixels(48);
  paintSymbol(painter, Symbol::photo, QRectF(hero.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
              secondaryForeground());
}

void BrickImage::paintCover(QPainter& painter, Appearance now) {
  // Qualified because the member function of the same name would otherwise hide the free one.
  pellworth::paintCover(painter, QRectF(rect()), loader_.image(), now == Appearance::loading, spinnerPhase_);
}

void BrickImage::paintThumbnail(QPainter& painter) { paintThumbnailTile(painter, QRectF(rect()), loader_.image()); }

void BrickImage::paintPreview(QPainter& painter, Appearance now) {
  // Takes off the padding that sizeHint added, which leaves the size of the fitted picture.
  const QRectF content = QRectF(rect()).adjusted(kPreviewPadding, kPreviewPadding, -kPreviewPadding, -kPreviewPadding);
  if (now == Appearance::picture) return drawFittedPicture(painter, loader_.image(), content);
  // A failed preview shows the plain empty tile, without the missing-picture symbol of the other
  // kinds.
  if (now == Appearance::failure) return paintThumbnailTile(painter, content, {});
  paintSpinnerAt(painter, content.center(), kRegularSpinner);
}

}  // namespace pellworth
