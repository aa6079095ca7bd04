#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QAbstractTableModel>
#include <QHash>

#include <optional>

namespace pellworth {

class ManagedObjectContext;
struct ObjectChanges;

// The wish-listed sets, newest first, as catalog rows: the catalog's own row when the open
// catalog has that exact set number, else one built from the stored record. It answers with the
// catalog set table's columns and roles, so the catalog table and card delegates draw it. Read as
// it is made, then again on a worker after each change of a wishlist record (the rows land in one
// step). Main thread only.
class WishlistModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

  WishlistModel(ManagedObjectContext& context, CatalogSource catalog, QObject* parent = nullptr);

  // The rows shown; records without a set number are left out.
  const QList<CatalogSetResult>& rows() const { return rows_; }
  // Every wishlist record, with or without a set number (the empty state counts them).
  int recordCount() const { return recordCount_; }
  // Why the last read of the records failed (the rows read before stay); none once one succeeds.
  const std::optional<QString>& loadFailure() const { return loadFailure_; }
  int row(const QString& setNum) const;
  // The theme cell: the catalog's theme name, else the record's stored one, else "-".
  QString themeText(const CatalogSetResult& row) const;

  // Deletes the first record with exactly this set number and saves; the failure's text or none.
  // Its row leaves at once.
  std::optional<QString> removeItem(const QString& setNum);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  void loadFailureChanged();

 private:
  // The rows and themes of one read of the records and the catalog.
  struct Read {
    QList<CatalogSetResult> rows;
    QHash<QString, QString> storedThemes;
    QHash<int, QString> catalogThemes;
    int recordCount = 0;
  };
  // Throws ObjectStoreError when the records cannot be read.
  static Read read(ManagedObjectContext& context, const std::shared_ptr<RebrickableCatalog>& catalog);

  void storeChanged(const ObjectChanges& changes);
  void reloadInBackground();
  void apply(Read read);
  void setLoadFailure(const std::optional<QString>& failure);

  ManagedObjectContext& context_;
  CatalogSource catalog_;
  QList<CatalogSetResult> rows_;
  QHash<QString, QString> storedThemes_;  // set number → the first record's stored theme name
  QHash<int, QString> catalogThemes_;
  int recordCount_ = 0;
  std::optional<QString> loadFailure_;
  RequestSlot reads_{this};
};

}  // namespace pellworth
