#include "Views/Shell/FilePanels.h"

#include "Model/AppSettingsKeys.h"
#include "UserDefaults.h"
#include "Views/Shell/ShellAlerts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace pellworth {

FilePanels::SavePanel& FilePanels::savePanel() {
  static SavePanel panel = [](QWidget* parent, const QString& suggestedName, const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent, {}, QDir(startFolder()).filePath(suggestedName), filter);
    rememberFolder(path);
    return path;
  };
  return panel;
}

FilePanels::OpenPanel& FilePanels::openPanel() {
  static OpenPanel panel = [](QWidget* parent, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, {}, startFolder(), filter);
    rememberFolder(path);
    return path;
  };
  return panel;
}

QString FilePanels::startFolder() {
  const QString last = UserDefaults::standard().get<QString>(AppSettingsKeys::kFilePanelsLastFolder).value_or(QString());
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void FilePanels::rememberFolder(const QString& chosenPath) {
  if (chosenPath.isEmpty()) return;
  UserDefaults::standard().set(AppSettingsKeys::kFilePanelsLastFolder, QFileInfo(chosenPath).absolutePath());
}

void showFailure(QWidget* parent, const QString& title, const QString& message) {
  showInformation(parent, title, message)->setIcon(QMessageBox::Warning);
}

}  // namespace pellworth
