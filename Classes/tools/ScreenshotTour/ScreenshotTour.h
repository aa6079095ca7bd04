#pragma once

#include "ViewModels/Shell/SidebarItem.h"

#include <QJsonArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace pellworth {

class MainWindow;
class TolvanMacApp;

namespace tour {

class ScreenshotTour;
class TourCatalogService;

// One stop of the tour: `visit` brings a window or place on screen and returns the window to
// photograph, or null when it could not be opened. A stop with an empty picture name only
// prepares the next ones.
struct TourStep {
  QString picture;
  std::function<QWidget*(ScreenshotTour&)> visit;
};

// Walks the application through the steps, saving each window as `<picture>.png` in the output
// folder and a `tour.json` that lists every picture with its size, the places of the texts on it
// (in the picture's pixels), where the window stood on the screen and what of its detail column
// and its set table is cut, so that a test can check what was drawn. A window the application
// placed itself whose frame reaches past the screen's available area fails the run.
class ScreenshotTour {
 public:
  ScreenshotTour(TolvanMacApp& app, TourCatalogService& catalogService, QString outputFolder, QString appearance);

  // False when a step found no window or a picture could not be written; every step still runs.
  bool run(const QList<TourStep>& steps);

  TolvanMacApp& app() const { return app_; }
  TourCatalogService& catalogService() const { return catalogService_; }
  // The first main window, sized as the pictures are: at mainWindowSize(), or as large as the
  // screen's available area when that size is not valid.
  MainWindow* mainWindow() const;
  QSize mainWindowSize() const { return mainWindowSize_; }
  void setMainWindowSize(QSize size) { mainWindowSize_ = size; }
  // From now on the main window keeps the size and place it opened with.
  void leaveMainWindowAsPlaced() { mainWindowAsPlaced_ = true; }
  void select(const SidebarItem& item);
  // Lets queued work, background loads and animations finish, and the window manager frame the
  // windows shown (and the placement fit them again), for at least `minimumMs`.
  void settle(int minimumMs = 0);

  static constexpr QSize kMainWindowSize{1600, 1000};

 private:
  bool save(const QString& picture, QWidget* window);

  TolvanMacApp& app_;
  TourCatalogService& catalogService_;
  QString outputFolder_;
  QString appearance_;
  QJsonArray pictures_;
  QSize mainWindowSize_ = kMainWindowSize;
  bool mainWindowAsPlaced_ = false;
};

}  // namespace tour
}  // namespace pellworth
