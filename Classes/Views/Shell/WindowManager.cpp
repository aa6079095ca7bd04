/*
 * Keeps at most one registered window for each pair of group and value, in hashes that share one
 * key. Opening looks the key up first and runs the factory only on a miss. An entry stays until
 * its window's destroyed signal removes it from both hashes, so closing needs no call here.
 */
#include "Views/Shell/WindowManager.h"

#include "Views/Shell/WindowPlacement.h"

#include <QApplication>

namespace pellworth {

WindowManager::WindowManager(QObject* parent) : QObject(parent) {}

WindowManager& WindowManager::shared() {
  static auto* manager = new WindowManager;
  return *manager;
}

void WindowManager::setDefaultSize(const QString& group, QSize size) { defaultSizes_.insert(group, size); }

QSize WindowManager::defaultSize(const QString& group) const { return defaultSizes_.value(group); }

QString WindowManager::registryKey(const QString& group, const QString& value) {
  // The group never holds a newline, so distinct (group, value) pairs give distinct keys.
  return group + QLatin1Char('\n') + value;
}

QWidget* WindowManager::openWindow(const QString& group, const QString& value, const Factory& factory) {
  if (QWidget* open = window(group, value)) {
    raise(open);
    return open;
  }
  // Read before the factory runs, which could change the active window. If that window is deleted
  // meanwhile, the pointer turns null and placeOver picks an origin itself.
  const QPointer<QWidget> origin = QApplication::activeWindow();
  QWidget* made = factory ? factory() : nullptr;
  if (made == nullptr) return nullptr;
  const QString key = registryKey(group, value);
  windows_.insert(key, made);
  groups_.insert(key, group);
  made->setAttribute(Qt::WA_DeleteOnClose);
  connect(made, &QObject::destroyed, this, [this, key] {
    windows_.remove(key);
    groups_.remove(key);
  });
  if (const QSize size = defaultSize(group); size.isValid()) made->resize(size);
  // Centres the window by its current size, so the resize has to come first.
  WindowPlacement::placeOver(made, origin);
  made->show();
  WindowPlacement::fitToScreen(made);
  raise(made);
  emit windowOpened(group, value);
  return made;
}

QWidget* WindowManager::window(const QString& group, const QString& value) const {
  return windows_.value(registryKey(group, value)).data();
}

QList<QWidget*> WindowManager::windows(const QString& group) const {
  QList<QWidget*> found;
  for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
    // QPointer turns null before destroyed is emitted, so an entry can briefly hold no window.
    if (it.value() && groups_.value(it.key()) == group) found.append(it.value().data());
  }
  return found;
}

bool WindowManager::bringToFront(const QString& group, const QString& value) {
  QWidget* open = window(group, value);
  if (open == nullptr) return false;
  raise(open);
  return true;
}

void WindowManager::raise(QWidget* window) {
  // Clears the minimized flag alone, so a maximized window comes back maximized.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace pellworth
