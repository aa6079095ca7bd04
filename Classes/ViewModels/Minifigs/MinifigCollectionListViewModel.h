#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/ObjectID.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/SidebarItem.h"

#include <QObject>

#include <memory>
#include <optional>

namespace pellworth {

class ManagedObjectContext;

// What a list shows of one copy, read on a worker.
struct MinifigCopyRow {
  ObjectID id;
  QString figNum;  // empty when the copy has none
  std::optional<QString> name;
  std::optional<QString> imgURL;
  qint32 numParts = 0;
  bool isFavorite = false;
  bool cameFromSet = false;
  friend bool operator==(const MinifigCopyRow&, const MinifigCopyRow&) = default;
};

// The user's minifigure copies of one sidebar place (all, loose, favourites, wishlist or a smart
// collection over them), newest first and kept current from the store, folded into one entry per
// figure: the newest copy stands for the figure and counts its copies. The copies are read on a
// worker as plain rows, at first and after every change of a copy, and land in one step.
class MinifigCollectionListViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogMinifigResult = RebrickableCatalog::CatalogMinifigResult;
  struct Entry {
    MinifigCopyRow copy;
    int copyCount = 0;
  };

  MinifigCollectionListViewModel(const SidebarItem& item, ManagedObjectContext& context, CatalogSource catalog,
                                 QObject* parent = nullptr);

  // The copies a place lists, newest first. A smart collection that is gone lists every owned copy.
  static FetchRequest fetchRequest(const SidebarItem& item, ManagedObjectContext& context);

  const SidebarItem& sidebarItem() const { return item_; }
  // Whether the place holds any copy, whatever the search text.
  bool hasRecords() const { return !records_.isEmpty(); }
  // Whether a read runs whose rows have not landed yet.
  bool isLoading() const { return reads_.isPending(); }
  // Whether any read has landed (before that the place knows nothing of its copies).
  bool hasLoaded() const { return loaded_; }
  // The message of the last read when it failed (the place then lists nothing).
  const std::optional<QString>& loadFailure() const { return loadFailure_; }
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  bool isGridView() const { return isGridView_; }
  void setGridView(bool grid);

  // The entries matching the search text (case-insensitive, in name or figure number).
  QList<Entry> groupedItems() const;
  // The catalog's record of the copy's figure, else one made from the copy itself.
  CatalogMinifigResult catalogMinifig(const MinifigCopyRow& copy) const;
  // A copy marked "set" came from a set, one marked "external" did not; otherwise it did when it
  // names a source set.
  static bool cameFromSet(const MinifigCollectionItem& copy);
  static bool cameFromSet(const std::optional<QString>& sourceType, bool namesSourceSet);

  // The rows of the copies `request` selects, in its order (throws ObjectStoreError). Any thread.
  static QList<MinifigCopyRow> read(ManagedObjectContext& context, const FetchRequest& request);

 signals:
  void changed();

 private:
  void refetch();

  SidebarItem item_;
  ManagedObjectContext& context_;
  CatalogSource catalog_;
  FetchRequest request_;
  RequestSlot reads_{this};
  bool loaded_ = false;
  std::optional<QString> loadFailure_;
  QList<MinifigCopyRow> records_;
  QString searchText_;
  bool isGridView_ = true;
};

}  // namespace pellworth
