#pragma once

#include "ObjectStore/ObjectModel.h"
#include "ObjectStore/Predicate.h"
#include "ObjectStore/SqliteDatabase.h"

#include <QDateTime>
#include <QStringList>

namespace pellworth::test {

// The collection store's entities that smart-collection rules reach (names as the store model
// writes them), filled with a few owned sets, catalog records, checklist entries and figures:
//   BrickSet a–g (d trashed; g without catalog set), CatalogSet 100-1 … 105-1,
//   PartInventoryEntry p1–p4 (p2 owns none), MinifigCollectionItem fig-001 … fig-005
//   (fig-003 wish-listed, fig-004 trashed). See CollectionStoreFixture.cpp for the values.
class CollectionStoreFixture {
 public:
  CollectionStoreFixture();

  // The labels of the objects `predicate` selects, sorted: BrickSet by referenceID,
  // MinifigCollectionItem by figNum, PartInventoryEntry by notes.
  QStringList match(const QString& entity, const Predicate& predicate);

  // Compiles `predicate` for `entity`; throws ObjectStoreError when the store cannot evaluate it.
  void compile(const QString& entity, const Predicate& predicate) const;

  static QDateTime local(int year, int month, int day, int hour, int minute);

  // One more owned copy `referenceID`, of a set of its own with that year and piece count.
  void addCopy(const QString& referenceID, const QString& setNumber, int year, int pieceCount);

  const ObjectModel model;

 private:
  void insert(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);
  SqliteDatabase db_{QStringLiteral(":memory:")};
};

}  // namespace pellworth::test
