#pragma once

#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"
#include "Views/Shell/ListedSelection.h"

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
class MinifigCollectionListModel;
class SetListTable;

// The user's minifigure copies of one My Minifigures place (all, loose, favourites, wishlist, or
// a smart collection over them) in the content column: one entry per figure, its newest copy
// standing for it with a count of its copies, as a grid of cards or a list, narrowed by a search
// field. Choosing an entry hands its figure to the window.
class MinifigCollectionListView : public QWidget {
  Q_OBJECT

 public:
  using CatalogMinifigResult = MinifigCollectionListViewModel::CatalogMinifigResult;
  using SelectMinifig = std::function<void(const std::optional<CatalogMinifigResult>&)>;
  enum class Page { empty, grid, list };

  MinifigCollectionListView(ManagedObjectContext& context, CatalogSource catalog, SelectMinifig selectMinifig,
                            QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  // Shows the copies of `item`. Another item starts afresh (grid, no search text); the same smart
  // collection again reads its rules anew and keeps the search and layout.
  void showSidebarItem(const SidebarItem& item);
  // The window's selected figure: its card and its row are selected.
  void showSelectedMinifig(const std::optional<CatalogMinifigResult>& minifig);

  MinifigCollectionListViewModel* model() const { return model_; }
  Page page() const;
  QLabel* titleLabel() const { return title_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* gridButton() const { return gridButton_; }
  QToolButton* listButton() const { return listButton_; }
  CardGridView* grid() const { return grid_; }
  SetListTable* list() const { return list_; }
  MinifigCollectionListModel* rows() const { return rows_; }
  ContentUnavailableView* emptyView() const { return empty_; }

 signals:
  // The user changed the search or the filters.
  void userQueryChanged();

 private:
  void update();
  void select(const QVariant& figNum);
  void settleSelection();
  QString figNumAt(int row) const;

  ManagedObjectContext& context_;
  CatalogSource catalog_;
  SelectMinifig selectMinifig_;
  MinifigCollectionListViewModel* model_ = nullptr;
  QVariant selectedFigNum_;
  ListedSelection::Tracker<QString> selection_;
  QLabel* title_;
  QLineEdit* search_;
  QToolButton* gridButton_;
  QToolButton* listButton_;
  QStackedWidget* pages_;
  ContentUnavailableView* empty_;
  MinifigCollectionListModel* rows_;
  CardGridView* grid_;
  SetListTable* list_;
};

}  // namespace pellworth
