#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace pellworth {

class CatalogColor;
class CatalogPart;
class CatalogSet;
class CatalogSetPart;
class ManagedObjectContext;
class RebrickableCatalog;

// A set's newest inventory as the catalog lists it, read before any store work: one line per
// part, colour and spare flag (an inventory that lists one twice gives the summed quantity),
// with the part names and colour values those lines need.
struct CatalogInventory {
  struct Line {
    QString partNum;
    int colorID = 0;
    bool isSpare = false;
    qint64 quantity = 0;
    // The quantity as the store holds it: clamped to its width.
    qint32 storedQuantity() const;
  };
  struct ColorValues {
    QString name;
    QString hexCode;
    bool isTransparent = false;
  };

  QList<Line> lines;
  qsizetype linesRead = 0;  // as the catalog lists them, before merging
  QHash<QString, QString> partNames;
  QHash<int, ColorValues> colors;

  // Catalog look-ups already made can be shared between reads through `known`.
  static CatalogInventory read(const RebrickableCatalog& catalog, const QString& setNumber,
                               CatalogInventory* known = nullptr);
};

// The store's parts and colours of one context, each fetched at most once and found again
// after it was made, so rows stay unique and lookups never rescan the context's pending work.
class CatalogRecordIndex {
 public:
  explicit CatalogRecordIndex(ManagedObjectContext& context) : context_(context) {}

  // One fetch each for the numbers not indexed yet. A failed fetch throws the store's error:
  // taken for "nothing stored", it would make every row a second time.
  void loadParts(const QStringList& partNumbers);
  void loadColors(const QList<int>& colorIDs);

  // The indexed record, else a new one holding only its number (`inserted` tells which).
  std::shared_ptr<CatalogPart> part(const QString& partNumber, bool* inserted = nullptr);
  std::shared_ptr<CatalogColor> color(int colorID, bool* inserted = nullptr);

  // Lets go of every record and look-up.
  void clear();

  ManagedObjectContext& context() const { return context_; }
  const QHash<int, std::shared_ptr<CatalogColor>>& knownColors() const { return colors_; }

 private:
  ManagedObjectContext& context_;
  QHash<QString, std::shared_ptr<CatalogPart>> parts_;
  QHash<int, std::shared_ptr<CatalogColor>> colors_;
  QSet<QString> lookedUpParts_;  // fetched once, found or not
  QSet<int> lookedUpColors_;
};

// Inventory lines of one set keyed by part, colour (their primary keys) and spare flag.
struct InventoryLineKey {
  qint64 part = 0;
  qint64 color = 0;
  bool isSpare = false;
  bool operator==(const InventoryLineKey&) const = default;
};
inline size_t qHash(const InventoryLineKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.part, key.color, key.isSpare);
}
using InventoryLineMap = QHash<InventoryLineKey, std::shared_ptr<CatalogSetPart>>;
InventoryLineKey inventoryLineKey(const CatalogPart& part, const CatalogColor& color, bool isSpare);
// The set's stored lines, in one fetch (a failed one throws).
InventoryLineMap storedInventoryLines(ManagedObjectContext& context, const CatalogSet& set);

// Copies the inventory into the set: each part and colour is found or made with the catalog's
// names and values; a line the set holds (`storedLines`) takes the catalog's quantity, the others
// are stored at once as rows, so call it inside the context's performInTransaction. Quantities
// are clamped to the store's width. Returns each line's primary key, in the inventory's order.
QList<qint64> writeCatalogInventory(CatalogSet& set, const CatalogInventory& inventory, CatalogRecordIndex& records,
                                    const InventoryLineMap& storedLines);

}  // namespace pellworth
