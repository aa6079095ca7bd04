#pragma once

#include "ViewModels/SetDetail/CatalogSetDetailViewModel.h"

#include "Views/SetDetail/SetPage.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pellworth {

class BookletSection;
class SetHeroHeader;

// The page of one catalog set in the detail column: picture and facts, whether the collection
// holds it, adding it to the collection or the wishlist, its booklets, minifigures and related sets.
class CatalogSetDetailView : public SetPage {
  Q_OBJECT

 public:
  CatalogSetDetailView(RebrickableCatalog::CatalogSetResult set, CatalogSetDetailViewModel::Environment environment,
                       QWidget* parent = nullptr);

  CatalogSetDetailViewModel* model() const { return model_; }
  SetHeroHeader* header() const { return header_; }
  QLabel* inCollectionLabel() const { return inCollection_; }
  QPushButton* viewInCollectionButton() const { return viewInCollection_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* wishlistButton() const { return wishlist_; }
  QProgressBar* addingIndicator() const { return adding_; }
  BookletSection* booklets() const { return booklets_; }

 private:
  void updateControls();
  void updateBooklets();
  void showRelations();

  CatalogSource catalog_;
  CatalogSetDetailViewModel* model_;
  SetHeroHeader* header_;
  QLabel* inCollection_;
  QPushButton* viewInCollection_;
  QPushButton* add_;
  QPushButton* wishlist_;
  QProgressBar* adding_;
  BookletSection* booklets_;
};

}  // namespace pellworth
