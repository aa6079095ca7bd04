#pragma once

#include <QWidget>

class QSplitter;
class QStackedWidget;

namespace pellworth {

class CatalogDatabaseService;
class CatalogUpdateStatusBar;
class CommandRouter;
class ContentViewModel;

// The main window's view: the sidebar, content and detail columns side by side, the catalog
// status bar along the bottom, the Command-F search shortcut, and the focused values through
// which the menu commands reach this window.
class ContentView : public QWidget {
  Q_OBJECT

 public:
  ContentView(ContentViewModel* model, CatalogDatabaseService& catalogService, QWidget* parent = nullptr);

  ContentViewModel* model() const { return model_; }
  QSplitter* splitter() const { return splitter_; }
  QWidget* sidebarColumn() const { return sidebarColumn_; }
  QStackedWidget* contentColumn() const { return contentColumn_; }
  QStackedWidget* detailColumn() const { return detailColumn_; }
  CatalogUpdateStatusBar* statusBar() const { return statusBar_; }

  // Offers this window's commands under `scene` (the window) for as long as it exists.
  void publishFocusedValues(CommandRouter& router, QObject* scene);
  // Stores the column widths with the window's scene.
  void storeLayout();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void restoreLayout();

  ContentViewModel* model_;
  QSplitter* splitter_ = nullptr;
  QWidget* sidebarColumn_ = nullptr;
  QStackedWidget* contentColumn_ = nullptr;
  QStackedWidget* detailColumn_ = nullptr;
  CatalogUpdateStatusBar* statusBar_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace pellworth
