/*
 * Links menu actions to the router: window focus picks the scene, and the scene's published keys
 * decide which actions are enabled and what they run.
 */
#include "Views/Shell/CommandBinding.h"

#include "ViewModels/Shell/CommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace pellworth {

QWidget* sceneOf(QWidget* widget, const CommandRouter& router) {
  for (QWidget* candidate = widget; candidate != nullptr; candidate = candidate->parentWidget()) {
    if (router.isScene(candidate)) return candidate;
  }
  return nullptr;
}

void followActiveWindow(CommandRouter& router) {
  auto update = [&router] { router.setFocusedScene(sceneOf(QApplication::activeWindow(), router)); };
  // Both signals are needed, since a window can become active without any widget gaining focus.
  // The direct call below covers the window active already.
  QObject::connect(qApp, &QApplication::focusChanged, &router, update);
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &router, update);
  update();
}

void bindAction(QAction* action, const QString& key, CommandRouter& router) {
  action->setEnabled(router.isAvailable(key));
  QObject::connect(&router, &CommandRouter::availabilityChanged, action,
                   [action, key, &router] { action->setEnabled(router.isAvailable(key)); });
  // With the router as context, the connection ends when either side is destroyed.
  QObject::connect(action, &QAction::triggered, &router, [key, &router] { router.perform(key); });
}

}  // namespace pellworth
