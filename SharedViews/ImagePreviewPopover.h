#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QFrame>
#include <QPointer>

#include <optional>

namespace pellworth {

class ImageCacheService;

// A catalog picture at its preview size in a popup beside the smaller picture that opened it.
// A click outside it or Escape closes it, and a closed popover deletes itself, so a QPointer to
// it says whether it is still open.
class ImagePreviewPopover : public QFrame {
  Q_OBJECT

 public:
  // Opens the preview of `url` beside `area` (in `anchor`'s coordinates): its leading edge at the
  // area's trailing edge, vertically centred on it, moved onto the screen where it would leave it.
  static ImagePreviewPopover* open(QWidget* anchor, const QRect& area, const QString& url,
                                   std::optional<BackgroundRemovalStrategy> backgroundRemoval,
                                   ImageCacheService* service = nullptr);

 private:
  ImagePreviewPopover(QWidget* anchor, const QString& url, std::optional<BackgroundRemovalStrategy> backgroundRemoval,
                      ImageCacheService* service);
  void placeBeside();

 protected:
  // The picture arrives after the popover opened and may change its size: it is placed again.
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> anchor_;
  QRect area_;
};

}  // namespace pellworth
