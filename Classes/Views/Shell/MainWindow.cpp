#include "Views/Shell/MainWindow.h"

#include "Localization.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace pellworth {

namespace {
const QString geometryKey = QStringLiteral("window.geometry");
}

MainWindow::MainWindow(SceneStorage scene, ContentView* content, const AppCommands& commands, QWidget* parent)
    : QMainWindow(parent), scene_(std::move(scene)), content_(content) {
  setWindowTitle(localized(QStringLiteral("app.title")));
  setCentralWidget(content_);
  commands.populate(menuBar());
  resize(defaultSize);
  if (const QByteArray geometry = scene_.get<QByteArray>(geometryKey, {}); !geometry.isEmpty())
    restoreGeometry(geometry);
}

void MainWindow::storeGeometry() {
  scene_.set(geometryKey, saveGeometry());
  content_->storeLayout();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  emit firstShown(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  storeGeometry();
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed(this);
}

}  // namespace pellworth
