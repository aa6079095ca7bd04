#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>

namespace pellworth {

class ImageCacheService;

// The loading state of one image view: the picture once there, whether the last completed
// load found none, and the load under way. Results arrive on the main thread; a cancelled
// load changes nothing, whatever the cache returned.
class ImageLoader : public QObject {
  Q_OBJECT
 public:
  explicit ImageLoader(QObject* parent = nullptr) : QObject(parent) {}

  QImage image() const { return image_; }
  bool failed() const { return failed_; }
  bool isLoading() const { return loading_; }

  // Setting the value already held notifies nobody.
  void setImage(const QImage& image);
  void setFailed(bool failed);

  // Starts `work` on the cache's pool; its result, fitted there into `box` (points, at `ratio`
  // device pixels a point) with its shape kept, becomes the picture, or `failed`. A view draws it
  // at its own size: a smooth scaling of a full-size picture on the main thread hands its pieces to
  // Qt's global pool and waits for them. Without a box the result stays as loaded (a thumbnail,
  // at most 80 × 60 pixels). The picture held stays until the new one arrives.
  void start(ImageCacheService& service, std::function<QImage()> work, QSizeF box = {}, qreal ratio = 1);
  // Whether the picture under way, or else the one held, is fitted into `box` at `ratio`; also
  // after a failed load, which a new size does not make worth repeating.
  bool isFittedTo(QSizeF box, qreal ratio) const;
  void cancel();
  // Drops the picture, the failure and any load, for a view that shows another URL now.
  void reset();

 signals:
  void changed();

 private:
  QImage image_;
  bool failed_ = false;
  quint64 load_ = 0;  // the latest start (or cancel); an earlier load's answer is dropped
  bool loading_ = false;
  // In device pixels: what the picture held and the load under way are fitted to.
  QSize heldFit_;
  QSize askedFit_;
};

}  // namespace pellworth
