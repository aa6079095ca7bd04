#include "Views/Shell/MainWindow.h"

#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace pellworth {

MainWindow::MainWindow(SceneStorage scene, ContentView* content, const AppCommands& commands, QWidget* parent)
    : QMainWindow(parent), scene_(std::move(scene)), content_(content) {
  setWindowTitle(localized(QStringLiteral("app.title")));
  setCentralWidget(content_);
  commands.populate(menuBar());
  resize(kDefaultSize);
  if (const QByteArray geometry = scene_.get<QByteArray>(AppSettingsKeys::kSceneWindowGeometry, {});
      !geometry.isEmpty())
    restoreGeometry(geometry);
  // Fitted before the columns take their widths from the window's size, and again once the frame
  // is known.
  fitToScreen();
}

QRect MainWindow::fitted(const QRect& geometry, const QRect& available) {
  QRect fitted(geometry.topLeft(), geometry.size().boundedTo(available.size()));
  if (fitted.right() > available.right()) fitted.moveRight(available.right());
  if (fitted.bottom() > available.bottom()) fitted.moveBottom(available.bottom());
  if (fitted.left() < available.left()) fitted.moveLeft(available.left());
  if (fitted.top() < available.top()) fitted.moveTop(available.top());
  return fitted;
}

// A geometry stored on a larger screen, or at a smaller scale factor, would reach past the edges of
// the screen the window opens on; so would the default size on a small screen or at a large scale.
// The window's frame counts too, once the window has one.
void MainWindow::fitToScreen() {
  QScreen* target = QGuiApplication::screenAt(geometry().center());
  if (target == nullptr) target = screen();
  if (target == nullptr) return;
  const QRect frame = frameGeometry();
  const QMargins decoration(geometry().left() - frame.left(), geometry().top() - frame.top(),
                            frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
  if (const QRect fittedFrame = fitted(frame, target->availableGeometry()); fittedFrame != frame)
    setGeometry(fittedFrame.marginsRemoved(decoration));
}

void MainWindow::storeGeometry() {
  scene_.set(AppSettingsKeys::kSceneWindowGeometry, saveGeometry());
  content_->storeLayout();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  fitToScreen();
  emit firstShown(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  storeGeometry();
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed(this);
}

}  // namespace pellworth
