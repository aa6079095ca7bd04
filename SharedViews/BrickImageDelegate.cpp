#include "BrickImageDelegate.h"

#include "BrickImage.h"
#include "Images/ImageCacheService.h"

#include <QAbstractItemView>
#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>

namespace pellworth {

BrickImageDelegate::BrickImageDelegate(int urlRole, std::optional<BackgroundRemovalStrategy> backgroundRemoval,
                                       QAbstractItemView* view, ImageCacheService* service)
    : QStyledItemDelegate(view),
      urlRole_(urlRole),
      backgroundRemoval_(backgroundRemoval),
      view_(view),
      service_(service ? service : &ImageCacheService::shared()) {}

QSize BrickImageDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {48, 34}; }

void BrickImageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString url = index.data(urlRole_).toString();
  QImage picture;
  if (!url.isEmpty()) {
    picture = service_->cachedThumbnail(url, backgroundRemoval_);
    if (picture.isNull() && !failed_.contains(url)) request(url);
  }
  const QRectF tile(QPointF(option.rect.center()) - QPointF(20, 15) + QPointF(0.5, 0.5), QSizeF(40, 30));
  paintThumbnailTile(*painter, tile, picture);
}

void BrickImageDelegate::request(const QString& url) const {
  if (pending_.contains(url)) return;
  pending_.insert(url);
  ImageCacheService* service = service_;
  const auto strategy = backgroundRemoval_;
  auto* watcher = new QFutureWatcher<QImage>(const_cast<BrickImageDelegate*>(this));
  QPointer<QAbstractItemView> view = view_;
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url, view] {
    pending_.remove(url);
    if (watcher->result().isNull()) failed_.insert(url);
    watcher->deleteLater();
    if (view) view->viewport()->update();
  });
  watcher->setFuture(service->runAsync([service, url, strategy] { return service->thumbnail(url, strategy); }));
}

}  // namespace pellworth
