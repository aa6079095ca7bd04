#pragma once

#include <QObject>

class QAction;
class QMenuBar;

namespace pellworth {

class CheckForUpdatesViewModel;
class CommandRouter;

// The application's menu commands, one action each, shared by the menu bars of all main windows.
// Their shortcuts work from every window of the application. The four data commands act on the
// focused main window through the command router and are disabled while none is focused; the
// others are always enabled, except the update check, which follows the updater.
class AppCommands : public QObject {
  Q_OBJECT

 public:
  AppCommands(CommandRouter& router, CheckForUpdatesViewModel* updates, QObject* parent = nullptr);

  // Fills a main window's menu bar: File, Edit, Tools, Help.
  void populate(QMenuBar* menuBar) const;

  QAction* newWindow;
  QAction* newSmartCollection;
  QAction* exportData;
  QAction* importData;
  QAction* exportSmartCollections;
  QAction* importSmartCollections;
  QAction* closeWindow;
  QAction* quit;
  QAction* preferences;
  QAction* identifySet;
  QAction* identifyPiece;
  QAction* helpDocs;
  QAction* welcome;
  QAction* about;
  QAction* checkForUpdates;

 private:
  QAction* makeAction(const QString& textKey, const QList<QKeySequence>& shortcuts = {});
};

}  // namespace pellworth
