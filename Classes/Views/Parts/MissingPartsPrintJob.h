#pragma once

#include "Views/Parts/MissingPartsPage.h"

#include <QObject>

#include <memory>

namespace pellworth {

// Shows the print dialog; the printer the user agreed to (its print to file writes a PDF), none
// when cancelled. Printing to a file proposes `fileName`.pdf in the folder the file panels open in,
// and a file chosen there becomes the folder they open in next.
std::shared_ptr<QPagedPaintDevice> chooseMissingPartsPrinter(QWidget* parent, const QString& fileName);

// Paints the document on `device` off the main thread, then calls `done(printed)` on the main
// thread unless `receiver` is gone by then. The job holds the device and its own copy of the
// document until the painting ends, so the receiver may close meanwhile. The document must hold
// plain values only (its owned counts must not read a model).
void printMissingPartsInBackground(QObject* receiver, std::shared_ptr<QPagedPaintDevice> device,
                                   MissingPartsDocument document, std::function<void(bool printed)> done);

}  // namespace pellworth
