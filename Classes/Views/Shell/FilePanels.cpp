#include "Views/Shell/FilePanels.h"

#include "Model/AppSettingsKeys.h"
#include "UserDefaults.h"
#include "Views/Shell/ShellAlerts.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace pellworth {

namespace {

// A hidden file dialog keeps what was picked in it, and has no call to forget it: an open panel
// starts with nothing picked, as a new one would. The names are those of the dialog's own parts.
void clearPick(QFileDialog& panel) {
  if (auto* files = panel.findChild<QAbstractItemView*>(QStringLiteral("listView")); files && files->selectionModel())
    files->selectionModel()->clear();
  if (auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
}

// Each kind of panel is made once and kept, hidden between uses: a file dialog's end stops its
// folder-reading thread and closes its watch on file changes, both on the main thread, which held
// the window 10 to 300 ms after the panel closed. It is destroyed with the window it was last
// shown over. A second panel asked for while the kept one shows is a dialog of its own.
QString runPanel(QPointer<QFileDialog>& kept, QWidget* parent, QFileDialog::AcceptMode mode, const QString& selection,
                 const QString& filter) {
  const QString folder = FilePanels::startFolder();
  if (kept && kept->isVisible()) {
    return mode == QFileDialog::AcceptSave
               ? QFileDialog::getSaveFileName(parent, {}, QDir(folder).filePath(selection), filter)
               : QFileDialog::getOpenFileName(parent, {}, folder, filter);
  }
  QWidget* window = parent ? parent->window() : nullptr;
  if (!kept) {
    kept = new QFileDialog(window, {}, folder, filter);
    kept->setAcceptMode(mode);
    kept->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  } else if (kept->parentWidget() != window) {
    kept->setParent(window, kept->windowFlags());
  }
  kept->setNameFilter(filter);
  kept->setDirectory(folder);
  if (selection.isEmpty())
    clearPick(*kept);
  else
    kept->selectFile(selection);
  const QPointer<QFileDialog> panel = kept;
  const bool chosen = panel->exec() == QDialog::Accepted;
  return chosen && panel ? panel->selectedFiles().value(0) : QString();
}

}  // namespace

FilePanels::SavePanel& FilePanels::savePanel() {
  static SavePanel panel = [](QWidget* parent, const QString& suggestedName, const QString& filter) {
    static QPointer<QFileDialog> kept;
    const QString path = runPanel(kept, parent, QFileDialog::AcceptSave, suggestedName, filter);
    rememberFolder(path);
    return path;
  };
  return panel;
}

FilePanels::OpenPanel& FilePanels::openPanel() {
  static OpenPanel panel = [](QWidget* parent, const QString& filter) {
    static QPointer<QFileDialog> kept;
    const QString path = runPanel(kept, parent, QFileDialog::AcceptOpen, {}, filter);
    rememberFolder(path);
    return path;
  };
  return panel;
}

QString FilePanels::startFolder() {
  const QString last =
      UserDefaults::standard().get<QString>(AppSettingsKeys::kFilePanelsLastFolder).value_or(QString());
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void FilePanels::rememberFolder(const QString& chosenPath) {
  if (chosenPath.isEmpty()) return;
  UserDefaults::standard().set(AppSettingsKeys::kFilePanelsLastFolder, QFileInfo(chosenPath).absolutePath());
}

void showFailure(QWidget* parent, const QString& title, const QString& message) {
  showInformation(parent, title, message)->setIcon(QMessageBox::Warning);
}

}  // namespace pellworth
