#include "Views/Sets/CardPictures.h"

#include "Concurrency/MainThreadFutures.h"
#include "Images/ImageCacheService.h"

namespace pellworth {

namespace {
constexpr int kPictureCacheKilobytes = 32 * 1024;

// A smooth scaling of a full-size picture hands its pieces to Qt's global pool and waits for them,
// which on a busy machine keeps the thread that asks from its work: the workers fit the pictures
// they load, so the window does not.
QImage fitted(QImage picture, QSize bound) {
  if (picture.width() > bound.width() || picture.height() > bound.height())
    picture = picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return picture;
}
}  // namespace

CardPictures::CardPictures(BackgroundRemovalStrategy strategy, QSize bound, ImageCacheService* service, QObject* parent)
    : QObject(parent), strategy_(strategy), bound_(bound), service_(service ? service : &ImageCacheService::shared()) {
  pictures_.setMaxCost(kPictureCacheKilobytes);
}

QImage CardPictures::picture(const QString& url) {
  if (url.isEmpty()) return {};
  if (const QImage* held = pictures_.object(url)) return *held;
  // Even one the service holds in memory is full size: a worker fits it.
  if (!failed_.contains(url)) request(url);
  return {};
}

void CardPictures::remember(const QString& url, const QImage& picture) {
  pictures_.insert(url, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
}

void CardPictures::request(const QString& url) {
  if (pending_.contains(url) || pending_.size() >= kMaxPendingLoads) return;
  pending_.insert(url);
  ImageCacheService* service = service_;
  const BackgroundRemovalStrategy strategy = strategy_;
  const QSize bound = bound_;
  const auto arrivedAs = [this, url](const QImage& result) {
    pending_.remove(url);
    if (result.isNull()) {
      failed_.insert(url);
    } else {
      remember(url, result);
    }
    emit arrived();
  };
  auto load = [service, url, strategy, bound] { return fitted(service->backgroundRemovedImage(url, strategy), bound); };
  continueWhileAlive(service->runAsync(std::move(load)), this, arrivedAs, [arrivedAs] { arrivedAs(QImage()); });
}

}  // namespace pellworth
