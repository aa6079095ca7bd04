#pragma once

#include "CancellationToken.h"
#include "ViewModels/Parts/PartsChecklistViewModel.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <optional>

namespace pellworth {

class ImageCacheService;

// Fetches the pictures of a printout: the set picture and every line's part picture side by side
// (the image cache bounds the downloads), asked for a few hundred a turn. All of them together wait no longer than one download's
// request time-out: then the pictures that arrived go to `finished` and the rest are left out (the
// page draws a placeholder). cancel() stops every download and `finished` never comes. Main thread.
class MissingPartsPrefetch : public QObject {
  Q_OBJECT

 public:
  MissingPartsPrefetch(ImageCacheService& images, const std::optional<QString>& setImageURL,
                       const QList<PartLine>& lines, QObject* parent = nullptr);
  ~MissingPartsPrefetch() override;  // stops what is still fetched

  // How many pictures are asked for, and how many have been answered (with a picture or without).
  int total() const { return total_; }
  int answered() const { return answered_; }
  // Whether the pictures are still fetched (not finished, not cancelled).
  bool isRunning() const { return running_; }
  void cancel();

 signals:
  void progressed(int answered, int total);
  void finished(const QImage& setImage, const QHash<QString, QImage>& partImages);

 private:
  // One picture to ask for: its address and where its answer goes.
  struct Ask {
    QString url;
    std::function<void(QImage)> keep;
  };
  // Asks for the next pictures, a bounded number per turn of the event loop: each ask costs the
  // main thread a little, and a printout of thousands of lines would block it for a frame or more.
  void askMore();
  void ask(const Ask& picture);
  void answer();
  void finish();

  static constexpr int kAsksPerTurn = 200;

  ImageCacheService& images_;
  QList<Ask> asks_;
  qsizetype asked_ = 0;
  CancellationToken token_ = CancellationToken::create();
  QTimer deadline_;
  int total_ = 0;
  int answered_ = 0;
  bool running_ = true;
  QImage setImage_;
  QHash<QString, QImage> partImages_;
};

}  // namespace pellworth
