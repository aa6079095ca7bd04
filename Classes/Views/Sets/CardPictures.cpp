#include "Views/Sets/CardPictures.h"

#include "Concurrency/MainThreadFutures.h"
#include "Images/ImageCacheService.h"
#include "Images/ImageProcessing.h"

namespace pellworth {

namespace {
constexpr int kPictureCacheKilobytes = 32 * 1024;
}  // namespace

CardPictures::CardPictures(BackgroundRemovalStrategy strategy, ImageCacheService* service, QObject* parent)
    : QObject(parent), strategy_(strategy), service_(service ? service : &ImageCacheService::shared()) {
  pictures_.setMaxCost(kPictureCacheKilobytes);
}

QImage CardPictures::picture(const QString& url, QSizeF box, qreal ratio) {
  if (url.isEmpty()) return {};
  const QSize fit = (box * ratio).toSize();
  const Held* held = pictures_.object(url);
  const QImage picture = held ? held->picture : QImage();
  // Even one the service holds in memory is full size: a worker fits it.
  if ((!held || held->fit != fit) && !failed_.contains(url)) request(url, fit, ratio);
  return picture;
}

bool CardPictures::hasPicture(const QString& url) const { return pictures_.contains(url); }

// A smooth scaling of a full-size picture hands its pieces to Qt's global pool and waits for them,
// which on a busy machine keeps the thread that asks from its work: the workers fit the pictures
// they load, so the window draws them at their own size.
void CardPictures::request(const QString& url, QSize fit, qreal ratio) {
  if (fit.isEmpty() || pending_.contains(url) || pending_.size() >= kMaxPendingLoads) return;
  pending_.insert(url);
  ImageCacheService* service = service_;
  const BackgroundRemovalStrategy strategy = strategy_;
  const auto arrivedAs = [this, url, fit](const QImage& result) {
    pending_.remove(url);
    if (result.isNull()) {
      failed_.insert(url);
    } else {
      pictures_.insert(url, new Held{result, fit}, std::max<qsizetype>(1, result.sizeInBytes() / 1024));
    }
    emit arrived();
  };
  auto load = [service, url, strategy, fit, ratio] {
    QImage picture = ImageProcessing::fittedInto(service->backgroundRemovedImage(url, strategy), QSizeF(fit));
    picture.setDevicePixelRatio(ratio);
    return picture;
  };
  continueWhileAlive(service->runAsync(std::move(load)), this, arrivedAs, [arrivedAs] { arrivedAs(QImage()); });
}

}  // namespace pellworth
