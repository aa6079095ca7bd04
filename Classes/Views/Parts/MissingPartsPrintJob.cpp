#include "Views/Parts/MissingPartsPrintJob.h"

#include "Concurrency/BackgroundWork.h"
#include "Images/ImageCacheService.h"
#include "RebrickableCDN.h"

#include <QFuture>
#include <QPrintDialog>
#include <QPrinter>

namespace pellworth {

void prefetchMissingPartsImages(QObject* receiver, const std::optional<QString>& setImageURL,
                                const QList<PartsChecklistViewModel::ChecklistItem>& lines, ImageCacheService& images,
                                std::function<void(QImage, QHash<QString, QImage>)> done) {
  QList<std::pair<QString, QString>> requests;  // line id, picture address
  for (const auto& line : lines) {
    requests.append({line.id, line.imgURL.value_or(RebrickableCDN::partImageURL(line.partNum, line.colorID))});
  }
  struct Result {
    QImage setImage;
    QHash<QString, QImage> parts;
  };
  // The waits for the pictures are network waits.
  runInBackground(
      networkPool(), receiver,
      [service = &images, setImageURL, requests] {
        Result result;
        if (setImageURL && !setImageURL->isEmpty()) result.setImage = service->image(*setImageURL);
        QList<std::pair<QString, QFuture<QImage>>> pending;
        for (const auto& [id, url] : requests) {
          pending.append({id, service->runAsync([service, url = url] { return service->image(url); })});
        }
        for (auto& [id, future] : pending) {
          const QImage image = future.result();
          if (!image.isNull()) result.parts.insert(id, image);
        }
        return result;
      },
      [done = std::move(done)](Result result) { done(std::move(result.setImage), std::move(result.parts)); });
}

std::shared_ptr<QPagedPaintDevice> chooseMissingPartsPrinter(QWidget* parent) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), parent);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

void printMissingPartsInBackground(QObject* receiver, std::shared_ptr<QPagedPaintDevice> device,
                                   MissingPartsDocument document, std::function<void(bool printed)> done) {
  // Drawing the pictures and compressing the pages takes hundreds of milliseconds on a large set.
  runInBackground(
      receiver,
      [device = std::move(device), document = std::move(document)]() mutable {
        const bool printed = printMissingParts(*device, document);
        device.reset();  // a printer spools and a PDF writer closes its file here, off the main thread
        return printed;
      },
      [done = std::move(done)](bool printed) { done(printed); });
}

}  // namespace pellworth
