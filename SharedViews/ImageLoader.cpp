/*
 * Runs image work on the cache service's pool and turns its result into the picture or the failed
 * state. Each start takes a new number from load_, and an answer with an older number is dropped,
 * so cancel and reset only raise the counter and do not stop work already running.
 */
#include "ImageLoader.h"

#include "Concurrency/MainThreadFutures.h"
#include "Images/ImageCacheService.h"
#include "Images/ImageProcessing.h"

namespace pellworth {

void ImageLoader::setImage(const QImage& image) {
  // The key stands for the image's data, not its look: equal pictures loaded separately count as a
  // change.
  if (image.cacheKey() == image_.cacheKey() && image.isNull() == image_.isNull()) return;
  image_ = image;
  emit changed();
}

void ImageLoader::setFailed(bool failed) {
  if (failed == failed_) return;
  failed_ = failed;
  emit changed();
}

namespace {

QSize devicePixels(QSizeF box, qreal ratio) { return (box * ratio).toSize(); }

}  // namespace

void ImageLoader::start(ImageCacheService& service, std::function<QImage()> work, QSizeF box, qreal ratio) {
  const quint64 load = ++load_;
  loading_ = true;
  const QSize pixels = devicePixels(box, ratio);
  askedFit_ = pixels;
  const auto arrived = [this, load, pixels](const QImage& result) {
    if (load != load_) return;  // cancelled, or superseded by a later start
    loading_ = false;
    if (!result.isNull()) {
      // Set before setImage, whose changed() may lead a receiver to ask isFittedTo.
      heldFit_ = pixels;
      setImage(result);
      setFailed(false);
    } else {
      // The picture held before stays, along with its heldFit_.
      setFailed(true);
    }
  };
  // Captures no `this`, since it runs on the pool and may outlast the loader.
  auto fittedWork = [work = std::move(work), pixels, ratio] {
    QImage picture = work();
    if (pixels.isEmpty() || picture.isNull()) return picture;
    picture = ImageProcessing::fittedInto(picture, QSizeF(pixels));
    picture.setDevicePixelRatio(ratio);
    return picture;
  };
  continueWhileAlive(service.runAsync(std::move(fittedWork)), this, arrived, [arrived] { arrived(QImage()); });
}

bool ImageLoader::isFittedTo(QSizeF box, qreal ratio) const {
  if (failed_ && !loading_) return true;
  return (loading_ ? askedFit_ : heldFit_) == devicePixels(box, ratio);
}

void ImageLoader::cancel() {
  ++load_;
  loading_ = false;
}

void ImageLoader::reset() {
  cancel();
  heldFit_ = {};
  const bool hadState = !image_.isNull() || failed_;
  image_ = QImage();
  failed_ = false;
  if (hadState) emit changed();
}

}  // namespace pellworth
