#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "Views/Shell/ListedSelection.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace pellworth {

class CardGridView;
class ContentUnavailableView;
class ImageCacheService;
class ManagedObjectContext;
class MinifigCatalogTableModel;
class SetListTable;
class StoreCount;

// The catalog's minifigures in the content column: a search field, a prompt before anything is
// asked, a spinner while a query runs, a placeholder for no results, and otherwise the figures as
// a grid of cards or a table, under a banner when the search named a set. Typing searches 0.2 s
// after the last keystroke, and at once when the field is emptied. Figures the user holds a copy
// of (not wish-listed) are marked; choosing one hands it to the window.
class MinifigCatalogListView : public QWidget {
  Q_OBJECT

 public:
  using CatalogMinifigResult = MinifigListViewModel::CatalogMinifigResult;
  using SelectMinifig = std::function<void(const std::optional<CatalogMinifigResult>&)>;
  enum class Page { loading, results, noResults, prompt };
  static constexpr int kSearchPauseMs = 200;

  // `context` is the collection store's view context (none while no store is open).
  MinifigCatalogListView(MinifigListViewModel* model, ManagedObjectContext* context, SelectMinifig selectMinifig,
                         QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  // The window's selected figure: its card is selected, and its table row when listed.
  void showSelectedMinifig(const std::optional<CatalogMinifigResult>& minifig);

  Page page() const;
  QLineEdit* searchField() const { return search_; }
  QToolButton* gridButton() const { return gridButton_; }
  QToolButton* tableButton() const { return tableButton_; }
  QWidget* banner() const { return banner_; }
  QLabel* bannerLabel() const { return bannerLabel_; }
  QLabel* moreThanNote() const { return moreThanNote_; }
  CardGridView* grid() const { return grid_; }
  SetListTable* table() const { return table_; }
  MinifigCatalogTableModel* rows() const { return rows_; }
  ContentUnavailableView* noResultsView() const { return noResults_; }
  ContentUnavailableView* promptView() const { return prompt_; }

 signals:
  // The user changed the search or the filters.
  void userQueryChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void update();
  void scheduleSearch();
  void refreshOwnedMinifigNums();
  void selectTableRow(const QVariant& figNum);
  void settleSelection();

  MinifigListViewModel* model_;
  ManagedObjectContext* context_;
  SelectMinifig selectMinifig_;
  StoreCount* ownedCount_ = nullptr;
  RequestSlot ownedReads_{this};
  QTimer searchPause_;
  QLineEdit* search_;
  QToolButton* gridButton_;
  QToolButton* tableButton_;
  QStackedWidget* pages_;
  QWidget* loading_;
  QWidget* results_;
  ContentUnavailableView* noResults_;
  ContentUnavailableView* prompt_;
  QWidget* banner_;
  QLabel* bannerLabel_;
  QWidget* bannerDivider_;
  QLabel* moreThanNote_;
  QStackedWidget* presentations_;
  MinifigCatalogTableModel* rows_;
  CardGridView* grid_;
  SetListTable* table_;
  QVariant selectedFigNum_;
  ListedSelection::Tracker<QString> selection_;
};

}  // namespace pellworth
