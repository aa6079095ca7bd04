/*
 * Builds a main window around its content and ties its geometry to the stored scene: the
 * constructor restores it, and closing writes it back together with the content's layout.
 */
#include "Views/Shell/MainWindow.h"

#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/WindowPlacement.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace pellworth {

MainWindow::MainWindow(SceneStorage scene, ContentView* content, const AppCommands& commands, QWidget* parent)
    : QMainWindow(parent), scene_(std::move(scene)), content_(content) {
  setWindowTitle(localized(QStringLiteral("app.title")));
  setCentralWidget(content_);
  commands.populate(menuBar());
  resize(kDefaultSize);
  // Stored geometry replaces the default size set just before; with nothing stored, the default
  // stands.
  if (const QByteArray geometry = scene_.get<QByteArray>(AppSettingsKeys::kSceneWindowGeometry, {});
      !geometry.isEmpty())
    restoreGeometry(geometry);
  // Fitted before the columns take their widths from the window's size, and again once the frame
  // is known.
  WindowPlacement::fitToScreen(this);
}

void MainWindow::storeGeometry() {
  scene_.set(AppSettingsKeys::kSceneWindowGeometry, saveGeometry());
  content_->storeLayout();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again after each hide, so the flag limits the fit and the signal to the
  // first.
  if (shown_) return;
  shown_ = true;
  WindowPlacement::fitToScreen(this);
  emit firstShown(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Stored ahead of the base handler, so the geometry is written even when the close is then
  // refused.
  storeGeometry();
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed(this);
}

QString MainWindow::sceneIDOf(const QWidget* widget) {
  // Starts at the widget itself; a null widget gives the empty id.
  for (const QWidget* candidate = widget; candidate != nullptr; candidate = candidate->parentWidget()) {
    if (const auto* window = qobject_cast<const MainWindow*>(candidate)) return window->scene().sceneID();
  }
  return {};
}

}  // namespace pellworth
