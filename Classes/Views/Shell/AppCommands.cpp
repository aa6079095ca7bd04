/*
 * Creates the menu actions once, wires the data commands to the router and the update check to its
 * view model, and puts the same actions into each menu bar passed to populate. The constructor
 * also installs the object as an event filter on the application, where it decides whether a key
 * press becomes a command or stays with the focused widget. That decision looks the keys up among
 * the actions' own shortcuts, so an action made through makeAction takes part without further
 * registration.
 */
#include "Views/Shell/AppCommands.h"

#include "KeyGuard.h"
#include "Localization.h"
#include "ViewModels/Shell/CheckForUpdatesViewModel.h"
#include "ViewModels/Shell/CommandRouter.h"
#include "Views/Shell/CommandBinding.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QWindow>

namespace pellworth {

namespace {

bool isTextField(const QObject* object) {
  return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
         qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

// The keys a text field edits its text with, which stay the field's.
bool editsText(const QKeyEvent& key) {
  // matches() compares with the platform's bindings, so the keys held back can differ between
  // systems. Copy is listed and stays with the field; moves of the cursor are not, so a command
  // may take their keys.
  for (const QKeySequence::StandardKey editing :
       {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
    if (key.matches(editing)) return true;
  }
  return false;
}

}  // namespace

AppCommands::AppCommands(CommandRouter& router, CheckForUpdatesViewModel* updates, QObject* parent) : QObject(parent) {
  newWindow = makeAction(QStringLiteral("menu.file.newWindow"), u'N', {QKeySequence(QStringLiteral("Ctrl+N"))});
  newSmartCollection =
      makeAction(QStringLiteral("menu.file.newSmartCollection"), u'S', {QKeySequence(QStringLiteral("Ctrl+Alt+N"))});
  exportData = makeAction(QStringLiteral("menu.exportData"), u'E', {QKeySequence(QStringLiteral("Ctrl+E"))});
  importData = makeAction(QStringLiteral("menu.importData"), u'I', {QKeySequence(QStringLiteral("Ctrl+I"))});
  exportSmartCollections = makeAction(QStringLiteral("menu.exportSmartCollections"), u'x');
  importSmartCollections = makeAction(QStringLiteral("menu.importSmartCollections"), u'm');
  closeWindow = makeAction(QStringLiteral("menu.file.closeWindow"), u'C', {QKeySequence::Close});
  quit = makeAction(QStringLiteral("menu.file.quit"), u'Q', {QKeySequence(QStringLiteral("Ctrl+Q"))});
  preferences = makeAction(QStringLiteral("menu.edit.settings"), u'S', {QKeySequence(QStringLiteral("Ctrl+,"))});
  identifySet =
      makeAction(QStringLiteral("menu.tools.identifySet"), u'S', {QKeySequence(QStringLiteral("Ctrl+Shift+I"))});
  identifyPiece =
      makeAction(QStringLiteral("menu.tools.identifyPiece"), u'P', {QKeySequence(QStringLiteral("Ctrl+Shift+P"))});
  helpDocs = makeAction(QStringLiteral("menu.help.docs"), u'H',
                        {QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence::HelpContents});
  welcome = makeAction(QStringLiteral("menu.help.welcome"), u'W');
  about = makeAction(QStringLiteral("menu.help.about"), u'A');
  checkForUpdates = makeAction(QStringLiteral("settings.about.checkForUpdates"), u'U');

  // On macOS Qt moves actions with these roles into the application menu; the roles are set
  // outright so that the place does not depend on the translated text.
  quit->setMenuRole(QAction::QuitRole);
  preferences->setMenuRole(QAction::PreferencesRole);
  about->setMenuRole(QAction::AboutRole);

  bindAction(exportData, FocusedValueKey::kExportInventory, router);
  bindAction(importData, FocusedValueKey::kImportInventory, router);
  bindAction(exportSmartCollections, FocusedValueKey::kExportSmartCollection, router);
  bindAction(importSmartCollections, FocusedValueKey::kImportSmartCollection, router);

  if (updates) {
    // The signal reports later changes only, so the present state is read first.
    checkForUpdates->setEnabled(updates->canCheckForUpdates());
    connect(updates, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, checkForUpdates, &QAction::setEnabled);
    connect(checkForUpdates, &QAction::triggered, updates, &CheckForUpdatesViewModel::checkForUpdates);
  } else {
    checkForUpdates->setEnabled(false);
  }
  // On the application object the filter sees events before the widgets they are meant for.
  // Without an application there is nothing to filter, and the actions still work as objects.
  if (qApp) qApp->installEventFilter(this);
}

bool AppCommands::isShortcut(const QKeySequence& keys) const {
  // makeAction gives each action this object as parent, so the direct children are the full set of
  // commands. An action with several shortcuts, such as helpDocs, matches on any of them.
  for (const QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
    if (action->shortcuts().contains(keys)) return true;
  }
  return false;
}

// A key's repeat (KeyGuard tells one) is taken by the focused widget as a plain key, never as a
// command: holding Ctrl+Shift+P would otherwise open a window for every repeat after the first
// window took the focus.
//
// Shift+F10 opens the focused widget's context menu, as the Menu key does (which many keyboards
// lack): the window hands it on from the keyboard's place, a list's current row.
bool AppCommands::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The modifiers must be Shift alone, so Ctrl+Shift+F10 passes through. A watched object that
    // is no widget gives null from the cast and is left alone, as is a widget whose window has no
    // native window yet.
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier && widget &&
        widget->window()->windowHandle()) {
      QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
      QCoreApplication::sendEvent(widget->window()->windowHandle(), &menu);
      return true;
    }
  } else if (event->type() == QEvent::ShortcutOverride) {
    // The two cases below end in opposite ways. An accepted override tells Qt to skip shortcuts
    // and deliver a plain key press; one filtered out unaccepted never reaches the field that
    // would claim it, so the shortcut runs.
    auto* key = static_cast<QKeyEvent*>(event);
    if (KeyGuard::isRepeat(*key) && isShortcut(QKeySequence(key->keyCombination()))) {
      event->accept();
      return true;
    }
    // A text field claims every Ctrl key it knows, Ctrl+E (the end of the line, as End) among
    // them: a command's keys that edit no text reach the command from there.
    if (isTextField(watched) && !editsText(*key) && isShortcut(QKeySequence(key->keyCombination()))) return true;
  }
  return QObject::eventFilter(watched, event);
}

QString AppCommands::withMnemonic(const QString& text, QChar letter) {
  QString marked = text;
  // Literal ampersands are doubled before the mark goes in, or the mark would be doubled too:
  // "Save & Exit" with E becomes "Save && Exit", then "Save && &Exit".
  marked.replace(u'&', QStringLiteral("&&"));
  // The letter where a word starts ("Pellworth &Help"), else its first place ("E&xport").
  qsizetype at = -1;
  for (qsizetype i = 0; i < marked.size() && at < 0; ++i) {
    if (marked[i].toLower() == letter.toLower() && (i == 0 || marked[i - 1] == u' ')) at = i;
  }
  if (at < 0) at = marked.indexOf(letter, 0, Qt::CaseInsensitive);
  // A translation without the letter comes back with no mark, so the item has no mnemonic but is
  // otherwise unchanged.
  if (at >= 0) marked.insert(at, u'&');
  return marked;
}

QAction* AppCommands::makeAction(const QString& textKey, QChar mnemonic, const QList<QKeySequence>& shortcuts) {
  auto* action = new QAction(withMnemonic(localized(textKey), mnemonic), this);
  // The untranslated key serves as the name, so an action can be found by it in any language.
  action->setObjectName(textKey);
  action->setShortcuts(shortcuts);
  action->setShortcutContext(Qt::ApplicationShortcut);
  return action;
}

// The menus belong to the menu bar, but the actions stay owned by this object: closing one window
// leaves them intact for the others, and a change to an action shows in all bars.
void AppCommands::populate(QMenuBar* menuBar) const {
  QMenu* file = menuBar->addMenu(withMnemonic(localized(QStringLiteral("menu.file")), u'F'));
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

  QMenu* edit = menuBar->addMenu(withMnemonic(localized(QStringLiteral("menu.edit")), u'E'));
  edit->addAction(preferences);

  QMenu* tools = menuBar->addMenu(withMnemonic(localized(QStringLiteral("menu.tools")), u'T'));
  tools->addAction(identifySet);
  tools->addAction(identifyPiece);

  QMenu* help = menuBar->addMenu(withMnemonic(localized(QStringLiteral("menu.help")), u'H'));
  help->addAction(helpDocs);
  help->addSeparator();
  help->addAction(welcome);
  help->addSeparator();
  help->addAction(checkForUpdates);
  help->addAction(about);

  auto* openMenus = new QShortcut(QKeySequence(Qt::Key_F10), menuBar);
  // Each menu bar has its own F10 shortcut, so it is limited to its window; application-wide,
  // those of two windows would be ambiguous.
  openMenus->setContext(Qt::WindowShortcut);
  QObject::connect(openMenus, &QShortcut::activated, menuBar, [menuBar] {
    if (!menuBar->actions().isEmpty()) menuBar->setActiveAction(menuBar->actions().constFirst());
  });
}

}  // namespace pellworth
