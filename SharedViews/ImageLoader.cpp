#include "ImageLoader.h"

#include "Concurrency/MainThreadFutures.h"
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
  const quint64 load = ++load_;
  loading_ = true;
  const auto arrived = [this, load](const QImage& result) {
    if (load != load_) return;  // cancelled, or superseded by a later start
    loading_ = false;
    if (!result.isNull()) {
      setImage(result);
      setFailed(false);
    } else {
      setFailed(true);
    }
  };
  continueWhileAlive(service.runAsync(std::move(work)), this, arrived, [arrived] { arrived(QImage()); });
}

void ImageLoader::cancel() {
  ++load_;
  loading_ = false;
}

void ImageLoader::reset() {
  cancel();
  const bool hadState = !image_.isNull() || failed_;
  image_ = QImage();
  failed_ = false;
  if (hadState) emit changed();
}

}  // namespace pellworth
