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
  runInBackground(
      receiver,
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

void runMissingPartsPrintDialog(QWidget* parent, const MissingPartsDocument& document) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return;
  printMissingParts(printer, document);
}

}  // namespace pellworth
