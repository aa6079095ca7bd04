#pragma once

#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/FetchRequest.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/SidebarItem.h"

#include <QObject>

#include <memory>

namespace pellworth {

class ManagedObjectContext;

// The user's minifigure copies of one sidebar place (all, loose, favourites, wishlist or a smart
// collection over them), newest first and kept current from the store, folded into one entry per
// figure: the newest copy stands for the figure and counts its copies.
class MinifigCollectionListViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogMinifigResult = RebrickableCatalog::CatalogMinifigResult;
  struct Entry {
    std::shared_ptr<MinifigCollectionItem> item;
    int copyCount = 0;
  };

  MinifigCollectionListViewModel(const SidebarItem& item, ManagedObjectContext& context, CatalogSource catalog,
                                 QObject* parent = nullptr);

  // The copies a place lists, newest first. A smart collection that is gone lists every owned copy.
  static FetchRequest fetchRequest(const SidebarItem& item, ManagedObjectContext& context);

  const SidebarItem& sidebarItem() const { return item_; }
  // Whether the place holds any copy, whatever the search text.
  bool hasRecords() const { return !records_.isEmpty(); }
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  bool isGridView() const { return isGridView_; }
  void setGridView(bool grid);

  // The entries matching the search text (case-insensitive, in name or figure number).
  QList<Entry> groupedItems() const;
  // The catalog's record of the copy's figure, else one made from the copy itself.
  CatalogMinifigResult catalogMinifig(const MinifigCollectionItem& copy) const;
  // A copy marked "set" came from a set, one marked "external" did not; otherwise it did when it
  // names a source set.
  static bool cameFromSet(const MinifigCollectionItem& copy);

 signals:
  void changed();

 private:
  // More new copies than this are read with the rest in one request rather than one by one.
  static constexpr qsizetype kLargestPartialRead = 64;

  void refetch();
  QList<std::shared_ptr<MinifigCollectionItem>> readAll();
  QList<std::shared_ptr<MinifigCollectionItem>> readAgain();

  SidebarItem item_;
  ManagedObjectContext& context_;
  CatalogSource catalog_;
  FetchRequest request_;
  QList<std::shared_ptr<MinifigCollectionItem>> records_;
  QString searchText_;
  bool isGridView_ = true;
};

}  // namespace pellworth
