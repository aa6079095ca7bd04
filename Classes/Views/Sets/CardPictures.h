#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

namespace pellworth {

class ImageCacheService;

// The pictures of a grid's cards: background-free pictures from the image pipeline, scaled down
// on a worker to the largest card and kept in memory by URL. A picture not at hand is requested, a
// few at a time; `arrived` tells the grid to repaint, which asks again for the cards then in view
// and so also picks up those that waited for a free slot.
class CardPictures : public QObject {
  Q_OBJECT

 public:
  // Pictures requested at once; the rest wait until the view repaints.
  static constexpr int kMaxPendingLoads = 12;

  CardPictures(BackgroundRemovalStrategy strategy, QSize bound, ImageCacheService* service = nullptr,
               QObject* parent = nullptr);

  // The picture when it is at hand; otherwise a null image, and the picture is requested unless
  // its load failed before.
  QImage picture(const QString& url);

  int pendingCount() const { return int(pending_.size()); }
  bool hasPicture(const QString& url) const { return pictures_.contains(url); }

 signals:
  void arrived();

 private:
  void request(const QString& url);
  void remember(const QString& url, const QImage& picture);

  BackgroundRemovalStrategy strategy_;
  QSize bound_;
  ImageCacheService* service_;
  // The cost is in kilobytes.
  QCache<QString, QImage> pictures_;
  QSet<QString> pending_;
  QSet<QString> failed_;
};

}  // namespace pellworth
