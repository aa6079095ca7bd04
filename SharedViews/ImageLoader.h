#pragma once

#include <QImage>
#include <QObject>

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

  // Starts `work` on the cache's pool; its result becomes the picture, or `failed`.
  void start(ImageCacheService& service, std::function<QImage()> work);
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
};

}  // namespace pellworth
