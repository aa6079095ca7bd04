/*
 * Finds the window to bring forward. The widgets are first put into the order of Qt's window list,
 * then the first one that passes the checks is handed to the window manager; when none passes,
 * nothing is raised.
 */
#include "Views/Identify/RaiseMainWindow.h"

#include "Views/Shell/WindowManager.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QWidget>
#include <QWindow>

namespace pellworth {

QList<QWidget*> listedWindows() {
  // Qt's widget list has no useful order of its own, so widgets are looked up by their native
  // window while the ordered window list is walked.
  QHash<QWindow*, QWidget*> widgets;
  QList<QWidget*> withoutHandle;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (QWindow* handle = widget->windowHandle())
      widgets.insert(handle, widget);
    else
      withoutHandle.append(widget);
  }
  QList<QWidget*> listed;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    // A window that belongs to no top-level widget looks up as null and is left out.
    if (QWidget* widget = widgets.value(window)) listed.append(widget);
  }
  // A widget never shown has no window yet; it is listed last and is not visible anyway.
  return listed + withoutHandle;
}

QWidget* firstQualifyingWindow(const QString& excludedIdentifier, const QList<QWidget*>& windows) {
  for (QWidget* window : windows) {
    if (window == nullptr || !window->isVisible()) continue;
    // The type must be exactly a plain window, which rules out popups and tool windows. The cast
    // also catches a dialog whose flags were changed to those of a plain window.
    const bool canBeMain = window->windowType() == Qt::Window && qobject_cast<QDialog*>(window) == nullptr;
    if (!canBeMain) continue;
    if (window->objectName() == excludedIdentifier) continue;
    if (QString::fromLatin1(window->metaObject()->className()).contains(QLatin1String("Panel"))) continue;
    return window;
  }
  return nullptr;
}

void raiseMainWindow(const QString& excludedIdentifier) {
  if (QWidget* window = firstQualifyingWindow(excludedIdentifier, listedWindows())) WindowManager::raise(window);
}

}  // namespace pellworth
