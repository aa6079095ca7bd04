#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <optional>

namespace pellworth {

class SQLiteConnection;

namespace CatalogQueryTables {

// What the derived query tables hold, folded from every stored inventory line while the
// lines stream into the catalog, so that no grouping pass over the stored lines is needed.
// Part numbers, images and set numbers are kept once each and referred to by index.
class StreamedInventoryLines {
 public:
  // Distinct lines of one part, colour and image, split by whether their inventory is stored.
  struct PartColorKey {
    qint32 part;
    qint32 image;  // kNoImage when the line has none
    qint64 colorID;
    bool inInventory;
    friend bool operator==(const PartColorKey&, const PartColorKey&) = default;
    friend size_t qHash(const PartColorKey& k, size_t seed = 0) {
      return qHashMulti(seed, k.part, k.image, k.colorID, k.inInventory);
    }
  };
  // Lines of one part and colour in the inventories of one stored set.
  struct SetPartKey {
    qint32 part;
    qint32 set;
    qint64 colorID;
    friend bool operator==(const SetPartKey&, const SetPartKey&) = default;
    friend size_t qHash(const SetPartKey& k, size_t seed = 0) { return qHashMulti(seed, k.part, k.set, k.colorID); }
  };
  // Non-spare lines of one colour in the inventories of one set number.
  struct SetColorKey {
    qint32 set;
    qint64 colorID;
    friend bool operator==(const SetColorKey&, const SetColorKey&) = default;
    friend size_t qHash(const SetColorKey& k, size_t seed = 0) { return qHashMulti(seed, k.set, k.colorID); }
  };
  static constexpr qint32 kNoImage = -1;

  // Reads the stored inventories and which of them belong to a stored set; call once both
  // tables are imported and before the first line.
  void readInventories(SQLiteConnection& db);

  // Call once per stored inventory line, in the order the lines are stored.
  void addLine(qint64 inventoryID, QByteArrayView partNum, qint64 colorID, qint64 quantity, bool isSpare,
               std::optional<QByteArrayView> image);

  const QList<QByteArray>& partNums() const { return partNums_; }
  const QList<QByteArray>& images() const { return images_; }
  const QList<QByteArray>& setNums() const { return setNums_; }
  // The index of a part number seen on a line, or -1.
  qint32 partIndex(QByteArrayView partNum) const;
  // The image of each part's earliest line that has one, or kNoImage.
  const QList<qint32>& firstImageOfPart() const { return firstImageOfPart_; }
  // Line counts.
  const QHash<PartColorKey, qint64>& partColorLines() const { return partColorLines_; }
  // Quantities, spares included.
  const QHash<SetPartKey, qint64>& setPartQuantities() const { return setPartQuantities_; }
  // Non-spare quantities.
  const QHash<SetColorKey, qint64>& setColorQuantities() const { return setColorQuantities_; }

 private:
  struct Inventory {
    qint32 set;
    bool ofStoredSet;
  };

  static qint32 intern(QHash<QByteArray, qint32>& indexes, QList<QByteArray>& values, QByteArrayView value);

  QHash<qint64, Inventory> inventories_;
  QHash<QByteArray, qint32> partIndexes_;
  QList<QByteArray> partNums_;
  QHash<QByteArray, qint32> imageIndexes_;
  QList<QByteArray> images_;
  QHash<QByteArray, qint32> setIndexes_;
  QList<QByteArray> setNums_;
  QList<qint32> firstImageOfPart_;
  QHash<PartColorKey, qint64> partColorLines_;
  QHash<SetPartKey, qint64> setPartQuantities_;
  QHash<SetColorKey, qint64> setColorQuantities_;
};

}  // namespace CatalogQueryTables
}  // namespace pellworth
