#pragma once

#include "Views/Sets/SetCardDelegate.h"
#include "Views/Sets/SetListTable.h"

namespace pellworth {

class CatalogSetListModel;
class CollectionSetListModel;
class ImageCacheService;

// The collection's table of owned copies: picture, set number, name (with the favourite star),
// theme, year, pieces, condition badge, value and date added. Rows come sorted from the list
// model; a header click asks it for the new order. The selection key is the copy's object id.
class SetTableView : public SetListTable {
  Q_OBJECT

 public:
  explicit SetTableView(CollectionSetListModel* model, QWidget* parent = nullptr, ImageCacheService* images = nullptr);
};

// The catalog's table of sets: picture, set number (with the owned checkmark), name, theme, year
// and pieces. The selection key is the set number. A new identity (another theme, collection or
// list) starts the table afresh, scrolled to the top.
class CatalogTableContent : public SetListTable {
  Q_OBJECT

 public:
  explicit CatalogTableContent(CatalogSetListModel* model, QWidget* parent = nullptr,
                               ImageCacheService* images = nullptr);

  void setIdentity(const QString& identity);
  const QString& identity() const { return identity_; }

 private:
  QString identity_;
};

// The card of a row of each list model, for the grids.
SetCardContent collectionCard(const QModelIndex& index);
SetCardContent catalogCard(const QModelIndex& index);

}  // namespace pellworth
