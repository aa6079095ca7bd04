#include "Views/Shell/FilePanels.h"

#include "Views/Shell/ShellAlerts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace pellworth {

FilePanels::SavePanel& FilePanels::savePanel() {
  static SavePanel panel = [](QWidget* parent, const QString& suggestedName, const QString& filter) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(parent, {}, folder + QLatin1Char('/') + suggestedName, filter);
  };
  return panel;
}

FilePanels::OpenPanel& FilePanels::openPanel() {
  static OpenPanel panel = [](QWidget* parent, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, {}, {}, filter);
  };
  return panel;
}

void showFailure(QWidget* parent, const QString& title, const QString& message) {
  showInformation(parent, title, message)->setIcon(QMessageBox::Warning);
}

}  // namespace pellworth
