#pragma once

#include "Views/Shell/ListedSelection.h"

#include <QWidget>

class QMenu;
class QStackedWidget;
class QToolButton;

namespace pellworth {

class ContentUnavailableView;
class ContentViewModel;
class ImageCacheService;
class SetCardGridView;
class SetListTable;
class WishlistModel;

// The wishlist in the content column, as a table or a grid of cards (the set lists' own switch).
// Choosing a set makes it the window's selected catalog set; "Remove from Wishlist" is in the
// context menu of a card and of a table row.
class WishlistListView : public QWidget {
  Q_OBJECT

 public:
  explicit WishlistListView(ContentViewModel& window, QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  WishlistModel* model() const { return model_; }
  bool isShowingEmptyState() const;
  SetListTable* table() const { return table_; }
  SetCardGridView* grid() const { return grid_; }
  QToolButton* gridButton() const { return gridButton_; }
  QToolButton* listButton() const { return listButton_; }
  // The context menu of a row (the caller owns it).
  QMenu* contextMenuFor(const QString& setNum);
  void removeItem(const QString& setNum);

 private:
  void updatePage();
  void showWindowSelection();
  void settleSelection();
  void popUpMenu(QWidget* view, const QPoint& at, const QVariant& setNum);

  ContentViewModel& window_;
  WishlistModel* model_;
  ListedSelection::Tracker<QString> selection_;
  QStackedWidget* pages_ = nullptr;
  QWidget* header_ = nullptr;
  ContentUnavailableView* empty_ = nullptr;
  SetListTable* table_ = nullptr;
  SetCardGridView* grid_ = nullptr;
  QToolButton* gridButton_ = nullptr;
  QToolButton* listButton_ = nullptr;
};

}  // namespace pellworth
