#include "Views/Shell/FilePanels.h"

#include "Views/Shell/ShellAlerts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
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

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(data) != data.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

void showFailure(QWidget* parent, const QString& title, const QString& message) {
  showInformation(parent, title, message)->setIcon(QMessageBox::Warning);
}

}  // namespace pellworth
