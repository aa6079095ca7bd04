#pragma once

#include <QString>

class QAction;
class QWidget;

namespace pellworth {

class CommandRouter;

// Makes the router's focused scene follow the active window: the nearest ancestor (the window
// itself, or the window a sheet belongs to) that publishes focused values, else none.
void followActiveWindow(CommandRouter& router);

// The scene the widget belongs to under the rule above, or none.
QWidget* sceneOf(QWidget* widget, const CommandRouter& router);

// `action` is enabled exactly while the focused scene publishes `key`, and runs it when
// triggered.
void bindAction(QAction* action, const QString& key, CommandRouter& router);

}  // namespace pellworth
