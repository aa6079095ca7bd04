#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// The twelve catalog tables' records: one row of a dump table each. Plain values,
// equal when every field is equal; qHash covers every field in order.
namespace pellworth {

namespace detail {
template <class T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
  return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}
}  // namespace detail

struct Theme {
  qint64 id = 0;
  QString name;
  std::optional<qint64> parentID;

  qint64 identity() const { return id; }
  friend bool operator==(const Theme&, const Theme&) = default;
  friend size_t qHash(const Theme& r, size_t seed = 0) {
    return detail::hashOptional(r.parentID, qHashMulti(seed, r.id, r.name));
  }
};

struct Color {
  qint64 id = 0;
  QString name;
  QString rgb;  // hexadecimal, as the dump gives it
  bool isTransparent = false;

  qint64 identity() const { return id; }
  friend bool operator==(const Color&, const Color&) = default;
  friend size_t qHash(const Color& r, size_t seed = 0) { return qHashMulti(seed, r.id, r.name, r.rgb, r.isTransparent); }
};

struct PartCategory {
  qint64 id = 0;
  QString name;

  qint64 identity() const { return id; }
  friend bool operator==(const PartCategory&, const PartCategory&) = default;
  friend size_t qHash(const PartCategory& r, size_t seed = 0) { return qHashMulti(seed, r.id, r.name); }
};

struct Part {
  QString partNum;
  QString name;
  qint64 partCatID = 0;
  QString partMaterial;

  QString identity() const { return partNum; }
  friend bool operator==(const Part&, const Part&) = default;
  friend size_t qHash(const Part& r, size_t seed = 0) {
    return qHashMulti(seed, r.partNum, r.name, r.partCatID, r.partMaterial);
  }
};

struct PartRelationship {
  // The one-letter codes of the dump and the database.
  enum class RelationType { print, pair, subPart, mold, pattern, alternate };

  // Exact, case-sensitive match of the whole text; anything else gives nothing.
  static std::optional<RelationType> relationType(QStringView rawValue);
  static QString rawValue(RelationType type);
  static QString displayName(RelationType type);

  RelationType relType = RelationType::print;
  QString childPartNum;
  QString parentPartNum;

  friend bool operator==(const PartRelationship&, const PartRelationship&) = default;
  friend size_t qHash(const PartRelationship& r, size_t seed = 0) {
    return qHashMulti(seed, rawValue(r.relType), r.childPartNum, r.parentPartNum);
  }
};

struct Element {
  QString elementID;
  QString partNum;
  qint64 colorID = 0;
  std::optional<QString> designID;

  QString identity() const { return elementID; }
  friend bool operator==(const Element&, const Element&) = default;
  friend size_t qHash(const Element& r, size_t seed = 0) {
    return detail::hashOptional(r.designID, qHashMulti(seed, r.elementID, r.partNum, r.colorID));
  }
};

struct Minifig {
  QString figNum;
  QString name;
  qint64 numParts = 0;
  std::optional<QString> imgURL;

  QString identity() const { return figNum; }
  friend bool operator==(const Minifig&, const Minifig&) = default;
  friend size_t qHash(const Minifig& r, size_t seed = 0) {
    return detail::hashOptional(r.imgURL, qHashMulti(seed, r.figNum, r.name, r.numParts));
  }
};

struct RebrickableSet {
  QString setNum;
  QString name;
  qint64 year = 0;
  qint64 themeID = 0;
  qint64 numParts = 0;
  std::optional<QString> imgURL;

  QString identity() const { return setNum; }
  friend bool operator==(const RebrickableSet&, const RebrickableSet&) = default;
  friend size_t qHash(const RebrickableSet& r, size_t seed = 0) {
    return detail::hashOptional(r.imgURL, qHashMulti(seed, r.setNum, r.name, r.year, r.themeID, r.numParts));
  }
};

struct Inventory {
  qint64 id = 0;
  qint64 version = 0;
  QString setNum;  // a set number or a minifigure number

  qint64 identity() const { return id; }
  friend bool operator==(const Inventory&, const Inventory&) = default;
  friend size_t qHash(const Inventory& r, size_t seed = 0) { return qHashMulti(seed, r.id, r.version, r.setNum); }
};

struct InventoryPart {
  qint64 inventoryID = 0;
  QString partNum;
  qint64 colorID = 0;
  qint64 quantity = 0;
  bool isSpare = false;
  std::optional<QString> imgURL;

  friend bool operator==(const InventoryPart&, const InventoryPart&) = default;
  friend size_t qHash(const InventoryPart& r, size_t seed = 0) {
    return detail::hashOptional(r.imgURL, qHashMulti(seed, r.inventoryID, r.partNum, r.colorID, r.quantity, r.isSpare));
  }
};

struct InventorySet {
  qint64 inventoryID = 0;
  QString setNum;
  qint64 quantity = 0;

  friend bool operator==(const InventorySet&, const InventorySet&) = default;
  friend size_t qHash(const InventorySet& r, size_t seed = 0) {
    return qHashMulti(seed, r.inventoryID, r.setNum, r.quantity);
  }
};

struct InventoryMinifig {
  qint64 inventoryID = 0;
  QString figNum;
  qint64 quantity = 0;

  friend bool operator==(const InventoryMinifig&, const InventoryMinifig&) = default;
  friend size_t qHash(const InventoryMinifig& r, size_t seed = 0) {
    return qHashMulti(seed, r.inventoryID, r.figNum, r.quantity);
  }
};

}  // namespace pellworth
