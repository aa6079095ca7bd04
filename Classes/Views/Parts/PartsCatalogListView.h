#pragma once

#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "Views/Shell/ListedSelection.h"

#include <QPointer>
#include <QWidget>

class QLabel;

#include <functional>
#include <utility>

class QLineEdit;
class QSortFilterProxyModel;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace pellworth {

class ContentUnavailableView;
class FilterChipStrip;
class ImagePreviewPopover;
class PartsBrowserTableModel;

// The catalog parts browser of the content column: a search field, the colour and category
// chips, and the rows as a sortable table or a plain list. The search reloads from the catalog
// 0.2 s after the last keystroke and at once when cleared.
class PartsCatalogListView : public QWidget {
  Q_OBJECT

 public:
  using SelectPart = std::function<void(const std::optional<PartsBrowserViewModel::CatalogBrowsePartResult>&)>;
  PartsCatalogListView(PartsBrowserViewModel* model, SelectPart selectPart, QWidget* parent = nullptr);

  // The main window's selected part, highlighted in the list when its row is there.
  void showSelectedPart(const std::optional<PartsBrowserViewModel::CatalogBrowsePartResult>& part);

  QLineEdit* searchField() const { return search_; }
  QTableView* table() const { return table_; }
  QTableView* list() const { return list_; }
  QWidget* filterBar() const { return filterBar_; }
  // The larger picture a click on a list row's picture opens; null once it is closed.
  QWidget* imagePreview() const;

 signals:
  // The user changed the search or the filters.
  void userQueryChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update();
  void rebuildChips();
  void showTableOrder();
  void scheduleReload();
  void selectRow(const QString& id);
  void settleSelection();
  void highlightListRow();
  // The list row's picture URL under `position` of the list, when the position is on a picture.
  QString listImageAt(const QPoint& position) const;
  void openImagePreview(const QPoint& position);

  PartsBrowserViewModel* model_;
  SelectPart selectPart_;
  PartsBrowserTableModel* rows_;
  QSortFilterProxyModel* sorted_;
  QLineEdit* search_;
  QToolButton* gridButton_;
  QToolButton* tableButton_;
  QStackedWidget* pages_;
  QWidget* loading_;
  ContentUnavailableView* searchPanel_;
  QWidget* results_;
  QWidget* filterBar_;
  QLabel* cutNote_;
  FilterChipStrip* colorChips_;
  FilterChipStrip* categoryChips_;
  QList<PartColorInfo> shownColors_;
  QStringList shownCategories_;
  QWidget* colorRow_;
  QWidget* categoryRow_;
  QToolButton* clearButton_;
  QStackedWidget* resultPages_;
  ContentUnavailableView* noMatch_;
  QTableView* table_;
  QTableView* list_;
  QTimer* reload_;
  bool shown_ = false;
  QString listSelectionID_;
  // The column the user sorted the table by, and whether it was picked for the rows' search text.
  std::pair<int, Qt::SortOrder> columnSort_;
  bool columnPicked_ = false;
  QString orderedText_;
  ListedSelection::Tracker<QString> selection_;
  QPointer<ImagePreviewPopover> preview_;
};

}  // namespace pellworth
