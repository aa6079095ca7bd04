#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

namespace pellworth {

class ImageCacheService;

// The pictures of a grid's cards: background-free pictures from the image pipeline, fitted on a
// worker to the device pixels of the card's picture box and kept in memory by URL. A picture not at
// hand, or held at another box's fit, is requested, a few at a time; `arrived` tells the grid to
// repaint, which asks again for the cards then in view and so also picks up those that waited for a
// free slot.
class CardPictures : public QObject {
  Q_OBJECT

 public:
  // Pictures requested at once; the rest wait until the view repaints.
  static constexpr int kMaxPendingLoads = 12;

  explicit CardPictures(BackgroundRemovalStrategy strategy, ImageCacheService* service = nullptr,
                        QObject* parent = nullptr);

  // The picture fitted into `box` (points, at `ratio` device pixels a point) when it is at hand;
  // else the one held for another box, drawn scaled until the fitted one arrives, or a null image.
  // What is not held at that fit is requested unless its load failed before.
  QImage picture(const QString& url, QSizeF box, qreal ratio);

  int pendingCount() const { return int(pending_.size()); }
  bool hasPicture(const QString& url) const;

 signals:
  void arrived();

 private:
  struct Held {
    QImage picture;
    QSize fit;  // the device pixels it was fitted into
  };

  void request(const QString& url, QSize fit, qreal ratio);

  BackgroundRemovalStrategy strategy_;
  ImageCacheService* service_;
  // The cost is in kilobytes.
  QCache<QString, Held> pictures_;
  QSet<QString> pending_;
  QSet<QString> failed_;
};

}  // namespace pellworth
