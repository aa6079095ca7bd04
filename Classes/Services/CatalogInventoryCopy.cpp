/*
 * Copies the parts list of a set from the catalog into the application's object store.
 * CatalogInventory::read() merges the catalog's lines and gathers the part names and colours they
 * use; writeCatalogInventory() then brings part and colour records up to date through a
 * CatalogRecordIndex, updates the lines found in the map from storedInventoryLines() and inserts
 * the others in bulk. The index and the optional `known` inventory can be carried from set to set,
 * which saves repeated queries.
 */
#include "Services/CatalogInventoryCopy.h"

#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <algorithm>
#include <limits>

namespace pellworth {

namespace {

// One part, colour and spare flag: lines the catalog lists twice are one line.
struct LineKey {
  QString partNum;
  int colorID = 0;
  bool isSpare = false;
  bool operator==(const LineKey&) const = default;
};

// Has to hash the same fields that equality compares; a field added to the key belongs in both.
size_t qHash(const LineKey& key, size_t seed = 0) { return qHashMulti(seed, key.partNum, key.colorID, key.isSpare); }

}  // namespace

// Merged quantities are summed in a wider type than the store holds. A sum of 3,000,000,000 is
// stored as 2,147,483,647 and does not wrap to a negative number.
qint32 CatalogInventory::Line::storedQuantity() const {
  return qint32(std::clamp<qint64>(quantity, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// `known` is read and extended: names and colours found for one set are reused for the next. With
// null, they are all looked up in the catalog.
CatalogInventory CatalogInventory::read(const RebrickableCatalog& catalog, const QString& setNumber,
                                        CatalogInventory* known) {
  CatalogInventory inventory;
  QHash<LineKey, qsizetype> index;
  const auto catalogLines = catalog.inventoryParts(setNumber);
  // Counts the lines before merging. Regular lines of 2 and 6 and a spare line of 1, all of one
  // part and colour, give linesRead 3 but two lines, with quantities 8 and 1.
  inventory.linesRead = catalogLines.size();
  QStringList unknownParts;
  for (const auto& line : catalogLines) {
    const LineKey key{line.partNum, line.colorID, line.isSpare};
    if (const auto found = index.constFind(key); found != index.constEnd()) {
      inventory.lines[*found].quantity += line.quantity;
      continue;
    }
    // Taken before the append, so the size is the position the new line is about to get.
    index.insert(key, inventory.lines.size());
    inventory.lines.append({line.partNum, line.colorID, line.isSpare, line.quantity});
    if (!inventory.partNames.contains(line.partNum)) {
      if (known && known->partNames.contains(line.partNum)) {
        inventory.partNames.insert(line.partNum, known->partNames.value(line.partNum));
      } else {
        // The number stays as the name if the query below returns no such part.
        inventory.partNames.insert(line.partNum, line.partNum);  // the catalog's name, when it has one, below
        unknownParts.append(line.partNum);
      }
    }
    if (!inventory.colors.contains(line.colorID)) {
      if (known && known->colors.contains(line.colorID)) {
        inventory.colors.insert(line.colorID, known->colors.value(line.colorID));
      } else {
        // A colour the catalog lacks gets fallback values, which also go into `known`, so it is
        // not looked up again for the next set.
        const auto color = catalog.color(line.colorID);
        inventory.colors.insert(line.colorID, color ? ColorValues{color->name, color->rgb, color->isTransparent}
                                                    : ColorValues{QStringLiteral("Unknown"), QStringLiteral("000000")});
        if (known) known->colors.insert(line.colorID, inventory.colors.value(line.colorID));
      }
    }
  }
  // One query for the names of the set's parts.
  for (const auto& part : catalog.partsByNumbers(unknownParts)) inventory.partNames.insert(part.partNum, part.name);
  // Done after the query, so `known` receives the final names and not the placeholders.
  if (known)
    for (const QString& number : std::as_const(unknownParts))
      known->partNames.insert(number, inventory.partNames.value(number));
  return inventory;
}

// Fetches in one query the records not asked for before. Numbers without a record are remembered
// too, and marking each at once also drops repeats within the list.
void CatalogRecordIndex::loadParts(const QStringList& partNumbers) {
  QVariantList missing;
  for (const QString& number : partNumbers)
    if (!lookedUpParts_.contains(number) && !parts_.contains(number)) {
      lookedUpParts_.insert(number);
      missing.append(number);
    }
  if (missing.isEmpty()) return;
  for (const auto& object :
       context_.fetch(FetchRequest(CatalogPart::entityName(),
                                   Predicate::fromFormat(QStringLiteral("partNumber IN %@"), {QVariant(missing)})))) {
    auto part = std::static_pointer_cast<CatalogPart>(object);
    // The first record of a number wins; later ones with the same number are ignored.
    if (!parts_.contains(*part->partNumber())) parts_.insert(*part->partNumber(), part);
  }
}

void CatalogRecordIndex::loadColors(const QList<int>& colorIDs) {
  QVariantList missing;
  for (const int id : colorIDs)
    if (!lookedUpColors_.contains(id) && !colors_.contains(id)) {
      lookedUpColors_.insert(id);
      missing.append(id);
    }
  if (missing.isEmpty()) return;
  for (const auto& object : context_.fetch(FetchRequest(
           CatalogColor::entityName(), Predicate::fromFormat(QStringLiteral("colorID IN %@"), {QVariant(missing)})))) {
    auto color = std::static_pointer_cast<CatalogColor>(object);
    if (!colors_.contains(color->colorID())) colors_.insert(color->colorID(), color);
  }
}

// The maps and the looked-up sets must go together: if a number stayed marked as looked up,
// loadParts() would skip it and part() would insert a second record for it.
void CatalogRecordIndex::clear() {
  parts_ = {};
  colors_ = {};
  lookedUpParts_ = {};
  lookedUpColors_ = {};
}

// Looks only in the map, never in the store, so loadParts() must have covered the number first, or
// a stored part would get a duplicate. A new record has just its number; the caller sets the name.
std::shared_ptr<CatalogPart> CatalogRecordIndex::part(const QString& partNumber, bool* inserted) {
  auto& part = parts_[partNumber];
  if (inserted) *inserted = !part;
  if (!part) {
    part = context_.insert<CatalogPart>();
    part->setPartNumber(partNumber);
  }
  return part;
}

// Needs loadColors() beforehand for the same reason; name, hex code and transparency are left to
// the caller.
std::shared_ptr<CatalogColor> CatalogRecordIndex::color(int colorID, bool* inserted) {
  auto& color = colors_[colorID];
  if (inserted) *inserted = !color;
  if (!color) {
    color = context_.insert<CatalogColor>();
    color->setColorID(colorID);
  }
  return color;
}

// Uses primary keys, so a line matches whichever object stands for the record. Records just
// inserted are keyed this way too, so they need their primary key from the moment of insertion.
InventoryLineKey inventoryLineKey(const CatalogPart& part, const CatalogColor& color, bool isSpare) {
  return {part.objectID().primaryKey(), color.objectID().primaryKey(), isSpare};
}

InventoryLineMap storedInventoryLines(ManagedObjectContext& context, const CatalogSet& set) {
  InventoryLineMap lines;
  for (const auto& object : context.fetch(
           FetchRequest(CatalogSetPart::entityName(),
                        Predicate::fromFormat(QStringLiteral("catalogSet == %@"), {QVariant(set.objectID())})))) {
    auto line = std::static_pointer_cast<CatalogSetPart>(object);
    const auto part = line->catalogPart();
    const auto color = line->catalogColor();
    // A line without its part or colour cannot be keyed, so it is left out and will not be
    // updated.
    if (!part || !color) continue;
    const InventoryLineKey key = inventoryLineKey(*part, *color, line->isSpare());
    if (!lines.contains(key)) lines.insert(key, line);
  }
  return lines;
}

// Returns one primary key per inventory line, in the same order. `storedLines` must belong to this
// set, or lines it already has are inserted again. Stored lines that the inventory no longer lists
// are left as they are.
QList<qint64> writeCatalogInventory(CatalogSet& set, const CatalogInventory& inventory, CatalogRecordIndex& records,
                                    const InventoryLineMap& storedLines) {
  // Loading first lets part() and color() below find the stored records and create only those that
  // do not exist.
  records.loadParts(inventory.partNames.keys());
  records.loadColors(inventory.colors.keys());
  for (auto it = inventory.partNames.cbegin(); it != inventory.partNames.cend(); ++it)
    records.part(it.key())->setName(*it);
  for (auto it = inventory.colors.cbegin(); it != inventory.colors.cend(); ++it) {
    const auto color = records.color(it.key());
    color->setName(it->name);
    color->setHexCode(it->hexCode);
    color->setIsTransparent(it->isTransparent);
  }
  QList<qint64> keys(inventory.lines.size(), 0);
  std::vector<qint64> newRows;  // set, part, colour, spare flag and quantity of each new line
  QList<qsizetype> newLines;    // where they stand in the inventory
  for (qsizetype i = 0; i < inventory.lines.size(); ++i) {
    const CatalogInventory::Line& line = inventory.lines[i];
    const auto part = records.part(line.partNum);
    const auto color = records.color(line.colorID);
    const qint32 quantity = line.storedQuantity();
    // A spare line and a regular line of one part and colour are two lines of the set.
    if (const auto stored = storedLines.constFind(inventoryLineKey(*part, *color, line.isSpare));
        stored != storedLines.constEnd()) {
      (*stored)->setQuantity(quantity);
      keys[i] = (*stored)->objectID().primaryKey();
      continue;
    }
    // Five integers per line, in the order of the column names passed to insertIntegers() below;
    // the two orders must change together.
    newRows.insert(newRows.end(), {set.objectID().primaryKey(), part->objectID().primaryKey(),
                                   color->objectID().primaryKey(), line.isSpare ? 1 : 0, quantity});
    newLines.append(i);
  }
  if (!newRows.empty()) {
    const qint64 first = records.context().insertIntegers(
        CatalogSetPart::entityName(),
        {QStringLiteral("catalogSet"), QStringLiteral("catalogPart"), QStringLiteral("catalogColor"),
         QStringLiteral("isSpare"), QStringLiteral("quantity")},
        newRows);
    for (qsizetype j = 0; j < newLines.size(); ++j) keys[newLines[j]] = first + j;
  }
  return keys;
}

}  // namespace pellworth
