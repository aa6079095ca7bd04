#include "Views/Parts/MissingPartsPrintJob.h"

#include "Concurrency/BackgroundWork.h"
#include "Views/Shell/FilePanels.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

namespace pellworth {

std::shared_ptr<QPagedPaintDevice> chooseMissingPartsPrinter(QWidget* parent, const QString& fileName) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // A name ending in .pdf turns the printer into a PDF writer: the printer the user has stays the
  // one offered, with the file ready for printing to one.
  if (!fileName.isEmpty()) {
    const QPrinter::OutputFormat format = printer->outputFormat();
    QString name = fileName;
    name.replace(u'/', u'-');
    printer->setOutputFileName(QDir(FilePanels::startFolder()).filePath(name + QStringLiteral(".pdf")));
    printer->setOutputFormat(format);
  }
  QPrintDialog dialog(printer.get(), parent);
  // Opened as a long preparation ends, the dialog takes the keyboard at once (Return prints,
  // Escape cancels): the window under it may still hold the focus the progress box gave back.
  postToMainThread(&dialog, [&dialog] {
    dialog.raise();
    dialog.activateWindow();
  });
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  if (printer->outputFormat() == QPrinter::PdfFormat) FilePanels::rememberFolder(printer->outputFileName());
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
