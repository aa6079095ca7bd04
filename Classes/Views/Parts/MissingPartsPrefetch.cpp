#include "Views/Parts/MissingPartsPrefetch.h"

#include "Concurrency/MainThreadFutures.h"
#include "Concurrency/ServiceThreads.h"
#include "HttpTransport.h"
#include "Images/ImageCacheService.h"
#include "RebrickableCDN.h"

#include <QCoreApplication>
#include <QFuture>

#include <algorithm>

namespace pellworth {

MissingPartsPrefetch::MissingPartsPrefetch(ImageCacheService& images, const std::optional<QString>& setImageURL,
                                           const QList<PartLine>& lines, QObject* parent)
    : QObject(parent), images_(images) {
  const bool hasSetImage = setImageURL && !setImageURL->isEmpty();
  total_ = int(lines.size()) + (hasSetImage ? 1 : 0);
  // The downloads run side by side, each bounded by the request time-out; the first of them to
  // run it out is as long as the whole printout waits.
  deadline_.setSingleShot(true);
  deadline_.setInterval(HttpTransport::scaledTimeout(ImageCacheService::kRequestTimeoutMs));
  connect(&deadline_, &QTimer::timeout, this, &MissingPartsPrefetch::finish);
  deadline_.start();
  asks_.reserve(total_);
  if (hasSetImage) asks_.append({*setImageURL, [this](QImage image) { setImage_ = std::move(image); }});
  for (const auto& line : lines) {
    asks_.append({line.imgURL.value_or(RebrickableCDN::partImageURL(line.partNum, line.colorID)),
                  [this, id = line.id](QImage image) { partImages_.insert(id, std::move(image)); }});
  }
  if (total_ == 0) postToMainThread(this, [this] { finish(); });
  askMore();
}

MissingPartsPrefetch::~MissingPartsPrefetch() { token_.cancel(); }

void MissingPartsPrefetch::askMore() {
  if (!running_) return;
  const qsizetype end = std::min(asked_ + kAsksPerTurn, asks_.size());
  for (; asked_ < end; ++asked_) ask(asks_.at(asked_));
  if (asked_ < asks_.size()) postToMainThread(this, [this] { askMore(); });
}

void MissingPartsPrefetch::ask(const Ask& picture) {
  // A cancelled print deletes this before its answers come; a picture that failed is answered too.
  continueWhileAlive(
      images_.runAsync([service = &images_, url = picture.url, token = token_] { return service->image(url, token); },
                       token_),
      this,
      [this, keep = picture.keep](const QImage& image) {
        if (!running_) return;
        if (!image.isNull()) keep(image);
        answer();
      },
      [this] {
        if (running_) answer();
      });
}

void MissingPartsPrefetch::answer() {
  ++answered_;
  emit progressed(answered_, total_);
  if (answered_ == total_) finish();
}

void MissingPartsPrefetch::finish() {
  if (!running_) return;
  running_ = false;
  deadline_.stop();
  token_.cancel();  // the pictures still on their way are left out
  emit finished(setImage_, partImages_);
}

void MissingPartsPrefetch::cancel() {
  running_ = false;
  deadline_.stop();
  token_.cancel();
}

}  // namespace pellworth
