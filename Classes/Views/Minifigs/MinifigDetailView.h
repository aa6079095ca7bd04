#pragma once

#include "ViewModels/Minifigs/MinifigDetailViewModel.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace pellworth {

class LazyTabContent;
class RelatedItemRow;
class SetHeroHeader;
class UserDefaults;

// The page of one catalog minifigure in the detail column: the overview (picture and facts,
// whether and how often the collection holds it, adding a copy, the wishlist, the sets that
// contain it), its parts and, while a copy is owned, the copies with their editor.
class MinifigDetailView : public QWidget {
  Q_OBJECT

 public:
  using MinifigTab = MinifigDetailViewModel::MinifigTab;

  MinifigDetailView(RebrickableCatalog::CatalogMinifigResult minifig, MinifigDetailViewModel::Environment environment,
                    UserDefaults& defaults, QWidget* parent = nullptr);

  MinifigDetailViewModel* model() const { return model_; }

  // Parts, for tests.
  QTabWidget* tabs() const { return tabs_; }
  SetHeroHeader* header() const { return header_; }
  QLabel* ownershipLabel() const { return ownership_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* wishlistButton() const { return wishlist_; }
  // None until the catalog has answered, and when no set holds the figure.
  RelatedItemRow* setsBox() const { return sets_; }
  LazyTabContent* copiesTab() const { return copies_; }
  // The tabs shown, in order.
  QList<MinifigTab> visibleTabs() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildOverview();
  void updateStatus();
  void placeButtons();
  void updateTabs();
  void showFacts();
  void showFailure(const std::optional<QString>& error);

  MinifigDetailViewModel* model_;
  QTabWidget* tabs_;
  QScrollArea* overview_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  SetHeroHeader* header_ = nullptr;
  QLabel* ownership_ = nullptr;
  QBoxLayout* buttons_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* wishlist_ = nullptr;
  RelatedItemRow* sets_ = nullptr;
  LazyTabContent* parts_ = nullptr;
  LazyTabContent* copies_ = nullptr;
};

}  // namespace pellworth
