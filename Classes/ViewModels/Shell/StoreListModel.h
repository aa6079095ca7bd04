#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/ManagedObject.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <variant>

namespace pellworth {

class ManagedObjectContext;
struct ObjectChanges;

// A list over the objects a fetch request selects in the main context, kept current from the
// context's change signal: the list is read as it is made; after each change the deleted rows
// leave at once, the updated ones are redrawn, and the object ids are fetched again on a worker
// (the window never waits for a store a worker holds), the rows that differ being inserted,
// removed, moved or refreshed when they land (no reset). Objects are read when a row is first
// drawn and held while the row is listed, so the many roles a repaint asks of a row read nothing
// again (the context keeps held objects current). Subclasses give each row's data.
class StoreListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { ObjectIDRole = Qt::UserRole + 100 };
  // What a row shows that takes reads beyond its object (its related records); none by default.
  // Runs on the thread that reads: the main thread as the list is made, a worker after changes.
  using RowValue = std::function<QVariant(const ManagedObject& object)>;
  // The rows a read found (with their values when the list has a RowValue), or why it failed.
  struct Rows {
    QList<ObjectID> ids;
    QHash<ObjectID, QVariant> values;
  };
  using RowsRead = std::variant<Rows, QString>;
  // More inserted and removed rows than this make one reset.
  static constexpr qsizetype kLargeChange = 256;

  StoreListModel(ManagedObjectContext& context, FetchRequest request, QObject* parent = nullptr);

  // Replaces the request (the list is reset).
  void setFetchRequest(const FetchRequest& request);
  const FetchRequest& fetchRequest() const { return request_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  ObjectID objectID(int row) const { return ids_.value(row); }
  // The row's value as last read (invalid without a RowValue): it reads nothing.
  QVariant rowValue(int row) const { return values_.value(ids_.value(row)); }
  ObjectPtr object(int row) const;
  // Every listed object, those not held yet read in one request (none if that read fails).
  QList<ObjectPtr> objects() const;
  // An object its owner has just saved in the main context, listed or unlisted at once as the
  // request's predicate now judges it (a new row goes last); the read the save started puts it
  // in its place when it lands.
  void takeSaved(const ObjectPtr& object);
  // Whether a read started by a change has yet to land.
  bool isReading() const { return reads_.isPending(); }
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
  // Reads the values of the listed rows now, and with every later read of the list.
  void setRowValue(RowValue value);

 private:
  void storeChanged(const ObjectChanges& changes);
  // The ids, or none when the read failed (noted in readFailure).
  std::optional<QList<ObjectID>> fetchIDs();
  std::optional<QList<ObjectID>> take(RowsRead read);
  void refetchInBackground();
  void setReadFailure(const std::optional<QString>& failure);
  void applyIDs(const QList<ObjectID>& ids);
  void dropRow(int at);
  // Rows by id; reindex also lets go of what rows no longer listed held.
  void indexRows();
  void reindex();

  ManagedObjectContext& context_;
  FetchRequest request_;
  QList<ObjectID> ids_;
  QHash<ObjectID, int> rows_;
  mutable QHash<ObjectID, ObjectPtr> read_;  // the listed objects read so far
  std::optional<QString> readFailure_;
  RowValue rowValue_;
  QHash<ObjectID, QVariant> values_;
  RequestSlot reads_{this};
};

// The number of objects a fetch request selects, by a count request: counted as it is made, then
// again on a worker after each change of the context. A count that fails keeps the last one.
class StoreCount : public QObject {
  Q_OBJECT

 public:
  StoreCount(ManagedObjectContext& context, FetchRequest request, QObject* parent = nullptr);
  int value() const { return value_; }

 signals:
  void valueChanged(int value);

 private:
  void recount();
  void setValue(std::optional<int> counted);

  ManagedObjectContext& context_;
  FetchRequest request_;
  int value_ = 0;
  RequestSlot counts_{this};
};

}  // namespace pellworth
