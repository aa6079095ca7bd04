/*
 * Draws thumbnails from the cache's memory only, so painting a cell doesn't wait for a load. A
 * miss goes from paint through request into a batch, which startLoads hands to the pool on a later
 * main-thread turn. Each result ends in loaded, whose repaint makes paint look in the cache again;
 * the picture itself isn't kept here.
 */
#include "BrickImageDelegate.h"

#include "BrickImage.h"
#include "Concurrency/MainThreadFutures.h"
#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheService.h"

#include <QAbstractItemView>
#include <QFuture>
#include <QPainter>

#include <utility>

namespace pellworth {

BrickImageDelegate::BrickImageDelegate(int urlRole, std::optional<BackgroundRemovalStrategy> backgroundRemoval,
                                       QAbstractItemView* view, ImageCacheService* service)
    : QStyledItemDelegate(view),
      urlRole_(urlRole),
      backgroundRemoval_(backgroundRemoval),
      view_(view),
      service_(service ? service : &ImageCacheService::shared()) {}

// The 40 × 30 tile with 4 points to spare at each side and 2 above and below.
QSize BrickImageDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {48, 34}; }

void BrickImageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString url = index.data(urlRole_).toString();
  QImage picture;
  if (!url.isEmpty()) {
    picture = service_->cachedThumbnail(url, backgroundRemoval_);
    if (picture.isNull() && !failed_.contains(url)) request(url);
  }
  // QRect::center() is a whole pixel: for a 49 × 35 cell at the origin it is (24, 17), so the
  // added half gives the true centre and the tile starts at (4.5, 2.5).
  const QRectF tile(QPointF(option.rect.center()) - QPointF(20, 15) + QPointF(0.5, 0.5), QSizeF(40, 30));
  paintThumbnailTile(*painter, tile, picture);
}

void BrickImageDelegate::request(const QString& url) const {
  if (pending_.contains(url)) return;
  pending_.insert(url);
  asked_.append(url);
  // Only the first URL of a batch posts a call; later ones join it until startLoads empties the
  // list.
  if (asked_.size() == 1) {
    auto* self = const_cast<BrickImageDelegate*>(this);
    postToMainThread(self, [self] { self->startLoads(); });
  }
}

// Starts what the paints since the last call asked for, each load on its own so that downloads
// run side by side.
void BrickImageDelegate::startLoads() {
  const QStringList urls = std::exchange(asked_, {});
  ImageCacheService* service = service_;
  // Copied so that the work on the pool doesn't touch the delegate, which may be gone by then.
  const auto strategy = backgroundRemoval_;
  for (const QString& url : urls) {
    continueWhileAlive(
        service->runAsync([service, strategy, url] { return service->thumbnail(url, strategy); }), this,
        [this, url](const QImage& picture) { loaded(url, picture.isNull()); }, [this, url] { loaded(url, true); });
  }
}

void BrickImageDelegate::loaded(const QString& url, bool failed) {
  pending_.remove(url);
  // Stays for the delegate's life, so the repaint below doesn't ask for a failed URL again.
  if (failed) failed_.insert(url);
  if (view_) view_->viewport()->update();
}

}  // namespace pellworth
