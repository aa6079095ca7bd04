#pragma once

#include "ViewModels/Shell/StoredState.h"

#include <QMainWindow>

namespace pellworth {

class AppCommands;
class CommandRouter;
class ContentView;

// One main window: its menu bar, its content and its stored state (the scene), restored when the
// window opens again with the same scene id.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(SceneStorage scene, ContentView* content, const AppCommands& commands, QWidget* parent = nullptr);

  ContentView* contentView() const { return content_; }
  const SceneStorage& scene() const { return scene_; }
  // Stores the window's size and position with its scene.
  void storeGeometry();
  // The scene id of the main window `widget` is in (or a sheet of which it is in); empty in a
  // separate window. A request the widget makes names it, so that only that window acts.
  static QString sceneIDOf(const QWidget* widget);

  static constexpr QSize kDefaultSize{1200, 800};

 signals:
  void closed(pellworth::MainWindow* window);
  // The window was shown for the first time.
  void firstShown(pellworth::MainWindow* window);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  SceneStorage scene_;
  ContentView* content_;
  bool shown_ = false;
};

}  // namespace pellworth
