/*
 * Folds inventory lines into per-part, per-color and per-set totals as they arrive.
 * readInventories() must run first, because addLine() looks up each line's inventory to find its
 * set. Repeated texts become small indexes through intern(), and these indexes form the keys of
 * the totals.
 */
#include "StreamedInventoryLines.h"

#include "SQLite/SQLiteConnection.h"

namespace pellworth::CatalogQueryTables {

void StreamedInventoryLines::readInventories(SQLiteConnection& db) {
  // The same membership test as the statements that join the lines to the stored sets.
  SQLiteStatement rows =
      db.prepare(QStringLiteral("SELECT id, set_num, set_num IN (SELECT set_num FROM sets) FROM inventories"));
  detail::FinalizeOnExit finalizer{rows};
  while (rows.step())
    inventories_.insert(rows.integer(0), Inventory{intern(setIndexes_, setNums_, rows.utf8(1)), rows.boolean(2)});
}

void StreamedInventoryLines::addLine(qint64 inventoryID, QByteArrayView partNum, qint64 colorID, qint64 quantity,
                                     bool isSpare, std::optional<QByteArrayView> image) {
  const qint32 part = intern(partIndexes_, partNums_, partNum);
  // A new part's index equals the old list length, so the lists stay parallel: the third distinct
  // part gets index 2 while this list holds two entries.
  if (part == firstImageOfPart_.size()) firstImageOfPart_.append(kNoImage);
  const qint32 imageIndex = image ? intern(imageIndexes_, images_, *image) : kNoImage;
  if (firstImageOfPart_[part] == kNoImage) firstImageOfPart_[part] = imageIndex;

  const auto inventory = inventories_.constFind(inventoryID);
  const bool inInventory = inventory != inventories_.cend();
  ++partColorLines_[{part, imageIndex, colorID, inInventory}];
  // Lines of an unknown inventory count in partColorLines_ but have no set to add a quantity to.
  if (!inInventory) return;
  // A spare line of quantity 4 in a stored set adds 4 here and nothing to the color total below.
  if (inventory->ofStoredSet) setPartQuantities_[{part, inventory->set, colorID}] += quantity;
  if (!isSpare) setColorQuantities_[{inventory->set, colorID}] += quantity;
}

qint32 StreamedInventoryLines::partIndex(QByteArrayView partNum) const {
  return partIndexes_.value(QByteArray::fromRawData(partNum.data(), partNum.size()), -1);
}

qint32 StreamedInventoryLines::intern(QHash<QByteArray, qint32>& indexes, QList<QByteArray>& values,
                                      QByteArrayView value) {
  // The raw-data key avoids a copy and serves only this lookup. A stored key must own its bytes,
  // so a new value is copied first.
  const auto found = indexes.constFind(QByteArray::fromRawData(value.data(), value.size()));
  if (found != indexes.cend()) return *found;
  const auto index = qint32(values.size());
  values.append(value.toByteArray());
  indexes.insert(values.last(), index);
  return index;
}

}  // namespace pellworth::CatalogQueryTables
