#pragma once

#include "ObjectStore/ObjectID.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/ColumnRouting.h"
#include "ViewModels/Shell/SidebarItem.h"
#include "Views/Shell/ListedSelection.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pellworth {

class BrickImage;
class CatalogSetListModel;
class CatalogTableContent;
class CollectionSetListModel;
class ContentUnavailableView;
class ContentViewModel;
class ImageCacheService;
class ManagedObject;
class SetCardGridView;
class SetListViewModel;
class SetTableView;

// The content column of every sidebar item that lists sets. Collection items and smart collections
// over the collection list owned copies (one per set number); catalog items and smart collections
// over the catalog list catalog sets. Both show a search field, a grid/list switch, the empty
// states and, for a catalog smart collection, its CSV export. The selections it writes are the
// window's: the selected owned copy (by object id) and the selected catalog set.
//
// One such view serves a window's three set-list places (the collection and catalog, favourites,
// smart collections); it follows the window's selection while one of them is shown and waits
// while another place is.
class SetListView : public QWidget {
  Q_OBJECT

 public:
  enum class Page {
    loading,
    catalogGrid,
    catalogTable,
    smartCollectionEmpty,
    catalogEmpty,
    collectionEmpty,
    collectionGrid,
    collectionTable
  };

  // Typing in a catalog list reloads after this pause.
  static constexpr int kCatalogSearchDelayMs = 200;

  explicit SetListView(ContentViewModel& window, QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  // The content places this view serves.
  static bool servesPlace(ContentPlace place);
  ~SetListView() override;

  const std::optional<SidebarItem>& sidebarItem() const { return sidebarItem_; }
  bool isCatalogMode() const { return cachedIsCatalog_; }
  Page page() const { return page_; }
  // The catalog rows shown: a catalog smart collection's loaded rows narrowed by the search text,
  // every other list's catalog rows as loaded.
  QList<RebrickableCatalog::CatalogSetResult> displayedCatalogResults() const;
  // Writes the shown rows of a catalog smart collection to a file the user picks.
  void exportSmartCollectionCSV();

  // Parts, for tests.
  QLineEdit* searchField() const { return searchField_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* subtitleLabel() const { return subtitle_; }
  QLabel* moreThanNote() const { return moreThanNote_; }
  QToolButton* gridButton() const { return gridButton_; }
  QToolButton* listButton() const { return listButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* editSmartCollectionButton() const { return editButton_; }
  QPushButton* clearSearchButton() const { return clearSearchButton_; }
  BrickImage* partThumbnail() const { return partThumbnail_; }
  ContentUnavailableView* emptyState() const;
  SetTableView* collectionTable() const { return collectionTable_; }
  SetCardGridView* collectionGrid() const { return collectionGrid_; }
  CatalogTableContent* catalogTable() const { return catalogTable_; }
  SetCardGridView* catalogGrid() const { return catalogGrid_; }
  CollectionSetListModel* collectionModel() const { return collection_; }
  CatalogSetListModel* catalogModel() const { return catalog_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildHeader(QWidget* header);
  void buildPages();
  void connectListModel();
  void connectSelections();
  void followWindowSelection();
  void setSidebarItem(const std::optional<SidebarItem>& item);
  void updateHeader();
  void updatePage();
  void showRulesMatchNothing(const ManagedObject& collection, const std::optional<QString>& failure);
  void showSearchHidesRows();
  void searchFor(const QString& text);
  void searchTextChanged();
  void reloadCatalogForSearch();
  // Selects the one copy a new search text left, once its rows have landed.
  void selectSearchMatch();
  void runCatalogReload();
  void settleCatalogSelection();
  void selectCatalogSetNum(const std::optional<QString>& setNum);
  void showSelectedKeys();
  // The list's row that shows the copy: its own, else the row of its set (the list shows one copy
  // of each set) when the copy had a row of its own before; -1 when neither is listed.
  int rowShowing(const ObjectID& copy) const;
  // The detail column shows what the list selects: a selected copy whose row the landed rows no
  // longer hold (trashed, deleted, searched away) is no longer selected; one shown from elsewhere
  // that the list never held stays until a new search.
  void dropSelectionThatLeft();
  void editSmartCollection();

  ContentViewModel& window_;
  SetListViewModel& list_;
  bool active_ = false;
  bool awaitsSearchMatch_ = false;
  ListedSelection::Tracker<ObjectID> copySelection_;
  ListedSelection::Tracker<QString> catalogSelection_;
  // The last selected copy that had a row of its own, with its set number.
  std::optional<std::pair<ObjectID, std::optional<QString>>> listedCopy_;
  std::optional<SidebarItem> sidebarItem_;
  bool cachedIsCatalog_ = false;
  Page page_ = Page::collectionEmpty;
  QTimer catalogSearchDelay_;

  CollectionSetListModel* collection_ = nullptr;
  CatalogSetListModel* catalog_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* moreThanNote_ = nullptr;
  BrickImage* partThumbnail_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QToolButton* gridButton_ = nullptr;
  QToolButton* listButton_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  ContentUnavailableView* smartEmpty_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* clearSearchButton_ = nullptr;
  ContentUnavailableView* catalogEmpty_ = nullptr;
  ContentUnavailableView* collectionEmpty_ = nullptr;
  SetTableView* collectionTable_ = nullptr;
  SetCardGridView* collectionGrid_ = nullptr;
  CatalogTableContent* catalogTable_ = nullptr;
  SetCardGridView* catalogGrid_ = nullptr;
  ImageCacheService* images_;
};

// A checkable button of the grid/list switch: the symbol, or the text when no icon theme has it.
QToolButton* viewSwitchButton(const QString& symbol, const QString& textKey);

// The grid/list switch: two exclusive buttons side by side in a box named for accessibility by
// `pickerKey`; the buttons' group belongs to `owner`.
struct ViewSwitch {
  QWidget* box = nullptr;
  QToolButton* grid = nullptr;
  QToolButton* list = nullptr;
};
ViewSwitch makeViewSwitch(const QString& pickerKey, QObject* owner);

}  // namespace pellworth
