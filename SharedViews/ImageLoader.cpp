#include "ImageLoader.h"

#include "Images/ImageCacheService.h"

namespace pellworth {

void ImageLoader::setImage(const QImage& image) {
  if (image.cacheKey() == image_.cacheKey() && image.isNull() == image_.isNull()) return;
  image_ = image;
  emit changed();
}

void ImageLoader::setFailed(bool failed) {
  if (failed == failed_) return;
  failed_ = failed;
  emit changed();
}

void ImageLoader::start(ImageCacheService& service, std::function<QImage()> work) {
  cancel();
  watcher_ = std::make_unique<QFutureWatcher<QImage>>();
  QFutureWatcher<QImage>* watcher = watcher_.get();
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
    const QImage result = ImageCacheService::pictureOf(watcher->future());
    watcher_.release()->deleteLater();
    if (!result.isNull()) {
      setImage(result);
      setFailed(false);
    } else {
      setFailed(true);
    }
  });
  watcher->setFuture(service.runAsync(std::move(work)));
}

void ImageLoader::cancel() {
  if (!watcher_) return;
  watcher_->disconnect(this);
  watcher_.release()->deleteLater();
}

void ImageLoader::reset() {
  cancel();
  const bool hadState = !image_.isNull() || failed_;
  image_ = QImage();
  failed_ = false;
  if (hadState) emit changed();
}

}  // namespace pellworth
