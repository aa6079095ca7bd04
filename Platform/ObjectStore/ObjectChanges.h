#pragma once

#include "ObjectStore/ObjectID.h"

#include <QList>
#include <QMetaType>

namespace pellworth {

// What one save or batch delete changed in the store, by object id.
struct ObjectChanges {
  QList<ObjectID> inserted;
  QList<ObjectID> updated;
  QList<ObjectID> deleted;

  bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
  void append(const ObjectChanges& other) {
    inserted += other.inserted;
    updated += other.updated;
    deleted += other.deleted;
  }
};

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::ObjectChanges)
