#include "Views/Shell/FilePanels.h"

#include "Model/AppSettingsKeys.h"
#include "OneLineItemDelegate.h"
#include "UserDefaults.h"
#include "Views/Shell/ShellAlerts.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeView>

namespace pellworth {

namespace {

// A hidden file dialog keeps what was picked in it, and has no call to forget it: an open panel
// starts with nothing picked, as a new one would. The names are those of the dialog's own parts.
void clearPick(QFileDialog& panel) {
  if (auto* files = panel.findChild<QAbstractItemView*>(QStringLiteral("listView")); files && files->selectionModel())
    files->selectionModel()->clear();
  if (auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
}

// The name field's list of suggestions is a window of its own, which the panel's end leaves open
// over the window below: it goes with the panel.
void closeSuggestions(QFileDialog& panel) {
  for (QCompleter* completer : panel.findChildren<QCompleter*>())
    if (QAbstractItemView* list = completer->popup(); list && list->isVisible()) list->hide();
}

// The panel elides a name in its middle, where its extension stays in sight; a size, a kind or a
// date reads from its start, and loses its end.
class FilePanelItemDelegate final : public OneLineItemDelegate {
 public:
  using OneLineItemDelegate::OneLineItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    OneLineItemDelegate::initStyleOption(option, index);
    if (index.column() > 0) option->textElideMode = Qt::ElideRight;
  }
};

// Each kind of panel is made once and kept, hidden between uses: a file dialog's end stops its
// folder-reading thread and closes its watch on file changes, both on the main thread, which held
// the window for frames after the panel closed. It is destroyed with the window it was last
// shown over.
QPointer<QFileDialog>& keptPanel(QFileDialog::AcceptMode mode) {
  static QPointer<QFileDialog> save;
  static QPointer<QFileDialog> open;
  return mode == QFileDialog::AcceptSave ? save : open;
}

// The kept panel of the kind, made over `window` if there is none, or moved over it.
QFileDialog& panelOver(QWidget* window, QFileDialog::AcceptMode mode, const QString& folder) {
  QPointer<QFileDialog>& kept = keptPanel(mode);
  if (!kept) {
    kept = new QFileDialog(window, {}, folder);
    kept->setAcceptMode(mode);
    kept->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The panel paints its whole list three times as it opens (shown, activated, sorted), and
    // Qt's own cells lay each name out several times a paint: drawn from kept layouts instead.
    kept->setItemDelegate(new FilePanelItemDelegate(kept));
    // Each row is one line beside a small icon: measured once, not row by row.
    if (auto* details = kept->findChild<QTreeView*>(QStringLiteral("treeView"))) details->setUniformRowHeights(true);
  } else if (kept->parentWidget() != window) {
    kept->setParent(window, kept->windowFlags());
  }
  return *kept;
}

// The extension of the filter's first pattern ("CSV (*.csv)" gives "csv"): a name typed without
// one is saved as the kind of file the panel offers, which the open panel then lists.
QString offeredSuffix(const QString& filter) {
  static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9]+))"));
  return pattern.match(filter).captured(1);
}

// A second panel asked for while the kept one shows is a dialog of its own.
QString runPanel(QWidget* parent, QFileDialog::AcceptMode mode, const QString& selection, const QString& filter) {
  const QString folder = FilePanels::startFolder();
  if (const QPointer<QFileDialog>& kept = keptPanel(mode); kept && kept->isVisible()) {
    if (mode == QFileDialog::AcceptOpen) return QFileDialog::getOpenFileName(parent, {}, folder, filter);
    // Gone with its window if that closes while it shows.
    const QPointer<QFileDialog> panel = new QFileDialog(parent, {}, folder, filter);
    panel->setAcceptMode(mode);
    panel->setDefaultSuffix(offeredSuffix(filter));
    panel->selectFile(selection);
    const bool chosen = panel->exec() == QDialog::Accepted;
    const QString path = chosen && panel ? panel->selectedFiles().value(0) : QString();
    delete panel.data();
    return path;
  }
  const QPointer<QFileDialog> panel = &panelOver(parent ? parent->window() : nullptr, mode, folder);
  panel->setNameFilter(filter);
  if (mode == QFileDialog::AcceptSave) panel->setDefaultSuffix(offeredSuffix(filter));
  panel->setDirectory(folder);
  if (selection.isEmpty())
    clearPick(*panel);
  else
    panel->selectFile(selection);
  const bool chosen = panel->exec() == QDialog::Accepted;
  if (panel) closeSuggestions(*panel);
  return chosen && panel ? panel->selectedFiles().value(0) : QString();
}

}  // namespace

FilePanels::SavePanel& FilePanels::savePanel() {
  static SavePanel panel = [](QWidget* parent, const QString& suggestedName, const QString& filter) {
    const QString path = runPanel(parent, QFileDialog::AcceptSave, suggestedName, filter);
    rememberFolder(path);
    return path;
  };
  return panel;
}

FilePanels::OpenPanel& FilePanels::openPanel() {
  static OpenPanel panel = [](QWidget* parent, const QString& filter) {
    const QString path = runPanel(parent, QFileDialog::AcceptOpen, {}, filter);
    rememberFolder(path);
    return path;
  };
  return panel;
}

void FilePanels::prepare(QWidget* window, Kind kind) {
  const QFileDialog::AcceptMode mode = kind == Kind::save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen;
  if (window == nullptr || keptPanel(mode)) return;
  QFileDialog& panel = panelOver(window->window(), mode, startFolder());
  panel.ensurePolished();
  if (QLayout* layout = panel.layout()) layout->activate();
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
