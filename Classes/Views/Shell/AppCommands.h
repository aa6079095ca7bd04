#pragma once

#include <QObject>

class QAction;
class QMenuBar;

namespace pellworth {

class CheckForUpdatesViewModel;
class CommandRouter;

// The application's menu commands, one action each, shared by the menu bars of all main windows.
// Their shortcuts work from every window of the application, once per press of the keys: a held
// key's repeats never trigger them, even those the window system sends as releases and presses
// (as X11 does when the window that opened takes the focus). The four data commands act on the
// focused main window through the command router and are disabled while none is focused; the
// others are always enabled, except the update check, which follows the updater.
class AppCommands : public QObject {
  Q_OBJECT

 public:
  AppCommands(CommandRouter& router, CheckForUpdatesViewModel* updates, QObject* parent = nullptr);

  // Fills a main window's menu bar: File, Edit, Tools, Help, each title and item with its
  // mnemonic; F10 opens the first menu, as on other Linux desktop applications.
  void populate(QMenuBar* menuBar) const;

  // `text` with the mnemonic mark before `letter` (either case), where a word starts if it can.
  static QString withMnemonic(const QString& text, QChar letter);

  bool eventFilter(QObject* watched, QEvent* event) override;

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
  QAction* makeAction(const QString& textKey, QChar mnemonic, const QList<QKeySequence>& shortcuts = {});
  bool isShortcut(const QKeySequence& keys) const;
};

}  // namespace pellworth
