#include "Views/Sets/CardPictures.h"

#include "Concurrency/MainThreadFutures.h"
#include "Images/ImageCacheService.h"


namespace pellworth {

namespace {
constexpr int kPictureCacheKilobytes = 32 * 1024;
}  // namespace

CardPictures::CardPictures(BackgroundRemovalStrategy strategy, QSize bound, ImageCacheService* service, QObject* parent)
    : QObject(parent), strategy_(strategy), bound_(bound), service_(service ? service : &ImageCacheService::shared()) {
  pictures_.setMaxCost(kPictureCacheKilobytes);
}

QImage CardPictures::picture(const QString& url) {
  if (url.isEmpty()) return {};
  if (const QImage* held = pictures_.object(url)) return *held;
  QImage cached = service_->cachedBackgroundRemovedImage(url, strategy_);
  if (cached.isNull()) {
    if (!failed_.contains(url)) request(url);
    return {};
  }
  return remember(url, cached);
}

QImage CardPictures::remember(const QString& url, QImage picture) {
  if (picture.width() > bound_.width() || picture.height() > bound_.height())
    picture = picture.scaled(bound_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  pictures_.insert(url, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
  return picture;
}

void CardPictures::request(const QString& url) {
  if (pending_.contains(url) || pending_.size() >= kMaxPendingLoads) return;
  pending_.insert(url);
  ImageCacheService* service = service_;
  const BackgroundRemovalStrategy strategy = strategy_;
  const auto arrivedAs = [this, url](const QImage& result) {
    pending_.remove(url);
    if (result.isNull()) {
      failed_.insert(url);
    } else {
      remember(url, result);
    }
    emit arrived();
  };
  continueWhileAlive(
      service->runAsync([service, url, strategy] { return service->backgroundRemovedImage(url, strategy); }), this,
      arrivedAs, [arrivedAs] { arrivedAs(QImage()); });
}

}  // namespace pellworth
