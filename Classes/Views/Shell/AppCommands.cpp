#include "Views/Shell/AppCommands.h"

#include "Localization.h"
#include "ViewModels/Shell/CheckForUpdatesViewModel.h"
#include "ViewModels/Shell/CommandRouter.h"
#include "Views/Shell/CommandBinding.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace pellworth {

AppCommands::AppCommands(CommandRouter& router, CheckForUpdatesViewModel* updates, QObject* parent) : QObject(parent) {
  newWindow = makeAction(QStringLiteral("menu.file.newWindow"), {QKeySequence(QStringLiteral("Ctrl+N"))});
  newSmartCollection =
      makeAction(QStringLiteral("menu.file.newSmartCollection"), {QKeySequence(QStringLiteral("Ctrl+Alt+N"))});
  exportData = makeAction(QStringLiteral("menu.exportData"), {QKeySequence(QStringLiteral("Ctrl+E"))});
  importData = makeAction(QStringLiteral("menu.importData"), {QKeySequence(QStringLiteral("Ctrl+I"))});
  exportSmartCollections = makeAction(QStringLiteral("menu.exportSmartCollections"));
  importSmartCollections = makeAction(QStringLiteral("menu.importSmartCollections"));
  closeWindow = makeAction(QStringLiteral("menu.file.closeWindow"), {QKeySequence::Close});
  quit = makeAction(QStringLiteral("menu.file.quit"), {QKeySequence(QStringLiteral("Ctrl+Q"))});
  preferences = makeAction(QStringLiteral("menu.edit.preferences"), {QKeySequence(QStringLiteral("Ctrl+,"))});
  identifySet = makeAction(QStringLiteral("menu.tools.identifySet"), {QKeySequence(QStringLiteral("Ctrl+Shift+I"))});
  identifyPiece =
      makeAction(QStringLiteral("menu.tools.identifyPiece"), {QKeySequence(QStringLiteral("Ctrl+Shift+P"))});
  helpDocs = makeAction(QStringLiteral("menu.help.docs"),
                        {QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence::HelpContents});
  welcome = makeAction(QStringLiteral("menu.help.welcome"));
  about = makeAction(QStringLiteral("menu.help.about"));
  checkForUpdates = makeAction(QStringLiteral("settings.about.checkForUpdates"));

  quit->setMenuRole(QAction::QuitRole);
  preferences->setMenuRole(QAction::PreferencesRole);
  about->setMenuRole(QAction::AboutRole);

  bindAction(exportData, FocusedValueKey::kExportInventory, router);
  bindAction(importData, FocusedValueKey::kImportInventory, router);
  bindAction(exportSmartCollections, FocusedValueKey::kExportSmartCollection, router);
  bindAction(importSmartCollections, FocusedValueKey::kImportSmartCollection, router);

  if (updates) {
    checkForUpdates->setEnabled(updates->canCheckForUpdates());
    connect(updates, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, checkForUpdates, &QAction::setEnabled);
    connect(checkForUpdates, &QAction::triggered, updates, &CheckForUpdatesViewModel::checkForUpdates);
  } else {
    checkForUpdates->setEnabled(false);
  }
}

QAction* AppCommands::makeAction(const QString& textKey, const QList<QKeySequence>& shortcuts) {
  auto* action = new QAction(localized(textKey), this);
  action->setObjectName(textKey);
  action->setShortcuts(shortcuts);
  action->setShortcutContext(Qt::ApplicationShortcut);
  return action;
}

void AppCommands::populate(QMenuBar* menuBar) const {
  QMenu* file = menuBar->addMenu(localized(QStringLiteral("menu.file")));
  file->addAction(newWindow);
  file->addAction(newSmartCollection);
  file->addSeparator();
  file->addAction(exportData);
  file->addAction(importData);
  file->addSeparator();
  file->addAction(exportSmartCollections);
  file->addAction(importSmartCollections);
  file->addSeparator();
  file->addAction(closeWindow);
  file->addAction(quit);

  QMenu* edit = menuBar->addMenu(localized(QStringLiteral("menu.edit")));
  edit->addAction(preferences);

  QMenu* tools = menuBar->addMenu(localized(QStringLiteral("menu.tools")));
  tools->addAction(identifySet);
  tools->addAction(identifyPiece);

  QMenu* help = menuBar->addMenu(localized(QStringLiteral("menu.help")));
  help->addAction(helpDocs);
  help->addSeparator();
  help->addAction(welcome);
  help->addSeparator();
  help->addAction(checkForUpdates);
  help->addAction(about);
}

}  // namespace pellworth
