#pragma once

#include "Views/Parts/MissingPartsPage.h"

#include <QObject>

namespace pellworth {

class ImageCacheService;

// Fetches the pictures of a printout off the main thread: the set picture first, then every
// line's part picture at once (the image cache bounds the downloads). `done` gets the set picture
// and the part pictures by line id on the main thread, unless `receiver` is gone by then.
void prefetchMissingPartsImages(QObject* receiver, const std::optional<QString>& setImageURL,
                                const QList<PartsChecklistViewModel::ChecklistItem>& lines, ImageCacheService& images,
                                std::function<void(QImage, QHash<QString, QImage>)> done);

// Shows the print dialog for the document and prints it when the user agrees (its print to file
// writes a PDF).
void runMissingPartsPrintDialog(QWidget* parent, const MissingPartsDocument& document);

}  // namespace pellworth
