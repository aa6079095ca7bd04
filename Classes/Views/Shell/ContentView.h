#pragma once

#include "ViewModels/Shell/ColumnRouting.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QSplitter;
class QStackedWidget;

namespace pellworth {

class CatalogDatabaseService;
class CatalogUpdateStatusBar;
class CommandRouter;
class ContentUnavailableView;
class ContentViewModel;
class SidebarContentModel;
class SidebarView;
class SmartCollectionCommands;
class UserDefaults;

// The main window's view: the sidebar, content and detail columns side by side, the catalog
// status bar along the bottom, the Command-F search shortcut, and the focused values through
// which the menu commands reach this window.
class ContentView : public QWidget {
  Q_OBJECT

 public:
  ContentView(ContentViewModel* model, CatalogDatabaseService& catalogService, UserDefaults& defaults,
              QWidget* parent = nullptr);

  ContentViewModel* model() const { return model_; }
  QSplitter* splitter() const { return splitter_; }
  // The widths the sidebar and the content column open with: the content column at its widest,
  // where the collection table's columns show whole with long names; their ideal widths come to
  // more than that.
  static constexpr int kSidebarWidth = 220;
  static constexpr int kContentWidth = 800;
  static constexpr int kContentMinimumWidth = 300;
  // The least width of the detail column, to which its pages lay out: with the sidebar and the
  // content column at theirs, the three fit a screen of 800 points (1600 pixels at scale 2).
  static constexpr int kDetailMinimumWidth = 260;
  // The three columns' opening widths in `columns` pixels: on a narrow window the content column
  // gives way first, down to its minimum, so the detail column keeps `detailMinimum`.
  static QList<int> openingColumnWidths(int columns, int detailMinimum);
  SidebarView* sidebar() const { return sidebar_; }
  QStackedWidget* contentColumn() const { return contentColumn_; }
  QStackedWidget* detailColumn() const { return detailColumn_; }
  // The least width of the detail column showing a page: showing none, it needs only its
  // placeholder's.
  int detailPageMinimumWidth() const;
  // The columns' widths with what the list borrowed from an empty detail column given back: what
  // the layout stores.
  QList<int> ownColumnWidths() const;
  CatalogUpdateStatusBar* statusBar() const { return statusBar_; }

  ContentPlace currentContentPlace() const { return contentPlace_; }
  DetailPlace currentDetailPlace() const { return detailPlace_; }
  // The list shown for `place`, once it has been made.
  QWidget* contentPlaceWidget(ContentPlace place) const { return contentWidgets_.value(place); }
  QWidget* detailPage() const { return detailPage_; }
  ContentUnavailableView* detailPlaceholder() const { return placeholder_; }
  SmartCollectionCommands* smartCollectionCommands() const { return smartCommands_; }
  SidebarContentModel* sidebarContent() const { return sidebarContent_; }

  // Files dropped on the window: smart-collection files are previewed for import, comma-separated
  // files go to the collection import; anything else is ignored.
  void handleDroppedFiles(const QStringList& paths);

  // Offers this window's commands under `scene` (the window) for as long as it exists.
  void publishFocusedValues(CommandRouter& router, QObject* scene);
  // Stores the column widths with the window's scene.
  void storeLayout();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void showContentPlace();
  int tableNeed() const;
  void fitContentColumn();
  void placeColumns(bool fitList);
  void showDetail();
  void restoreLayout();

  ContentViewModel* model_;
  QSplitter* splitter_ = nullptr;
  SidebarView* sidebar_ = nullptr;
  QStackedWidget* contentColumn_ = nullptr;
  QStackedWidget* detailColumn_ = nullptr;
  ContentUnavailableView* placeholder_ = nullptr;
  CatalogUpdateStatusBar* statusBar_ = nullptr;
  SidebarContentModel* sidebarContent_ = nullptr;
  SmartCollectionCommands* smartCommands_ = nullptr;
  QHash<ContentPlace, QWidget*> contentWidgets_;
  ContentPlace contentPlace_ = ContentPlace::setList;
  DetailPlace detailPlace_ = DetailPlace::placeholder;
  QPointer<QWidget> detailPage_;
  QString detailIdentity_;
  bool shownOnce_ = false;
  bool columnsPlacedByUser_ = false;
  // What the list borrowed from the detail column while it shows no page.
  int lentToList_ = 0;
};

}  // namespace pellworth
