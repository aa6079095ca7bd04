#pragma once

#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/ManagedObject.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

namespace pellworth {

class ManagedObjectContext;
struct ObjectChanges;

// A list over the objects a fetch request selects in the main context, kept current from the
// context's change signal: after each change only the object ids are fetched again and the rows
// that differ are inserted, removed, moved or refreshed (no reset). Objects are read when a row is
// first drawn and held while the row is listed, so the many roles a repaint asks of a row read
// nothing again (the context keeps held objects current). Subclasses give each row's data.
class StoreListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { ObjectIDRole = Qt::UserRole + 100 };
  // More inserted and removed rows than this make one reset.
  static constexpr qsizetype kLargeChange = 256;

  StoreListModel(ManagedObjectContext& context, FetchRequest request, QObject* parent = nullptr);

  // Replaces the request (the list is reset).
  void setFetchRequest(const FetchRequest& request);
  const FetchRequest& fetchRequest() const { return request_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  ObjectID objectID(int row) const { return ids_.value(row); }
  ObjectPtr object(int row) const;
  // Every listed object, read in one request (none if the read fails). Held while rows are made,
  // they spare `object` a read per row.
  QList<ObjectPtr> objects() const;
  // The row of the object, or -1.
  int row(const ObjectID& id) const { return rows_.value(id, -1); }
  // Why the last read of the list failed; none once a read succeeds. A list that cannot be read
  // keeps the rows it had rather than look emptied; its place shows this instead.
  const std::optional<QString>& readFailure() const { return readFailure_; }

 signals:
  void readFailureChanged();

 protected:
  // The data of one object for a role other than ObjectIDRole (the display text by default: none).
  virtual QVariant objectData(const ManagedObject& object, int role) const;

 private:
  void storeChanged(const ObjectChanges& changes);
  // The ids, or none when the read failed (noted in readFailure).
  std::optional<QList<ObjectID>> fetchIDs();
  void setReadFailure(const std::optional<QString>& failure);
  void applyIDs(const QList<ObjectID>& ids);
  void reindex();

  ManagedObjectContext& context_;
  FetchRequest request_;
  QList<ObjectID> ids_;
  QHash<ObjectID, int> rows_;
  mutable QHash<ObjectID, ObjectPtr> read_;  // the listed objects read so far
  std::optional<QString> readFailure_;
};

// The number of objects a fetch request selects, by a count request, kept current from the
// context's change signal.
class StoreCount : public QObject {
  Q_OBJECT

 public:
  StoreCount(ManagedObjectContext& context, FetchRequest request, QObject* parent = nullptr);
  int value() const { return value_; }

 signals:
  void valueChanged(int value);

 private:
  void recount();

  ManagedObjectContext& context_;
  FetchRequest request_;
  int value_ = 0;
};

}  // namespace pellworth
