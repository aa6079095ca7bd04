#pragma once

#include "ViewModels/Parts/PartContainersWindowHandle.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QWidget>

class QLabel;
class QSortFilterProxyModel;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace pellworth {

class NotificationCenter;

// The window listing every catalog set or minifigure that holds one part in one colour, sorted by
// its table's columns (ties keep the catalog's order). A click on a row previews it; the preview
// reveals the set or figure in the main window.
class PartContainersListView : public QWidget {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;
  using PartMinifigOccurrence = RebrickableCatalog::PartMinifigOccurrence;

  PartContainersListView(PartContainersWindowHandle handle, CatalogSource catalog, QWidget* parent = nullptr);

  const PartContainersWindowHandle& handle() const { return handle_; }
  bool isLoading() const { return isLoading_; }
  const QList<CatalogSetResult>& sets() const { return sets_; }
  const QList<PartMinifigOccurrence>& minifigs() const { return minifigs_; }
  QTableView* table() const { return table_; }
  QLabel* countLine() const { return count_; }
  // The first column of each row as shown (after sorting).
  QStringList shownRows() const;

 signals:
  void loaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void loadContainers();
  void fillTable();
  void preview(int sourceRow);

  PartContainersWindowHandle handle_;
  CatalogSource catalog_;
  bool isLoading_ = true;
  bool started_ = false;
  QList<CatalogSetResult> sets_;
  QList<PartMinifigOccurrence> minifigs_;
  QLabel* count_;
  QStackedWidget* body_;
  QStandardItemModel* rows_;
  QSortFilterProxyModel* sorted_;
  QTableView* table_;
};

}  // namespace pellworth
