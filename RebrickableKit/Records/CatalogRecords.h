/*
 * Gives importing code and callers the same field layout for each catalog row, differing only in
 * how the text is held. A record over QString owns its characters, while one over QByteArrayView
 * only points at them, so the parsed bytes must outlive the record and any text taken from
 * identity(). Records keyed by one column return it from identity(); part relationships and the
 * part, set and minifigure lines of an inventory have no such method. A new field joins the
 * defaulted equality by itself but has to be added to qHash by hand.
 */
#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>

#include <optional>

// The twelve catalog tables' records: one row of a dump table each. Plain values,
// equal when every field is equal; qHash covers every field in order.
//
// Each record is a template over its text type: the records of the package's interface
// hold QString (Theme, Part, …); the database builder parses into views of the table's
// bytes (BasicTheme<QByteArrayView>, …) so a row is bound without copying its text.
namespace pellworth {

namespace detail {
// The seed already carries the hash of the record's other fields, so the optional one is mixed in
// last. A present value is hashed together with true, which separates an absent ID from a present
// 0: the first feeds in false alone, the second true and then 0.
template <class T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
  return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}
}  // namespace detail

template <class Text>
struct BasicTheme {
  qint64 id = 0;
  Text name;
  // Absent is not the same as 0: two themes that differ only in this are unequal.
  std::optional<qint64> parentID;

  qint64 identity() const { return id; }
  friend bool operator==(const BasicTheme&, const BasicTheme&) = default;
  friend size_t qHash(const BasicTheme& r, size_t seed = 0) {
    // The inner call folds id and name into the seed, and its result becomes the seed for the
    // optional parent.
    return detail::hashOptional(r.parentID, qHashMulti(seed, r.id, r.name));
  }
};

template <class Text>
struct BasicColor {
  qint64 id = 0;
  Text name;
  // Compared as text, so "FFFFFF" and "ffffff" make two unequal colors.
  Text rgb;  // hexadecimal, as the dump gives it
  bool isTransparent = false;

  qint64 identity() const { return id; }
  friend bool operator==(const BasicColor&, const BasicColor&) = default;
  friend size_t qHash(const BasicColor& r, size_t seed = 0) {
    return qHashMulti(seed, r.id, r.name, r.rgb, r.isTransparent);
  }
};

template <class Text>
struct BasicPartCategory {
  qint64 id = 0;
  Text name;

  qint64 identity() const { return id; }
  friend bool operator==(const BasicPartCategory&, const BasicPartCategory&) = default;
  friend size_t qHash(const BasicPartCategory& r, size_t seed = 0) { return qHashMulti(seed, r.id, r.name); }
};

template <class Text>
struct BasicPart {
  Text partNum;
  Text name;
  qint64 partCatID = 0;
  Text partMaterial;

  // The key is text here, so the result follows the record's text type: an owning QString for
  // Part, but a view into the parsed bytes for BasicPart<QByteArrayView>.
  Text identity() const { return partNum; }
  friend bool operator==(const BasicPart&, const BasicPart&) = default;
  friend size_t qHash(const BasicPart& r, size_t seed = 0) {
    return qHashMulti(seed, r.partNum, r.name, r.partCatID, r.partMaterial);
  }
};

// The relation codes of the dump and the database: "P", "R", "B", "M", "T", "A".
enum class PartRelationType { print, pair, subPart, mold, pattern, alternate };

// Exact, case-sensitive match of the whole code; anything else gives nothing.
std::optional<PartRelationType> partRelationType(QByteArrayView utf8Code);
// The one-letter code.
QLatin1StringView partRelationCode(PartRelationType type);
// Indexes the same table as partRelationCode(), so the value must be one of the six enumerators; a
// number cast to the enum from outside that range would read past the table.
QString partRelationDisplayName(PartRelationType type);

template <class Text>
struct BasicPartRelationship {
  using RelationType = PartRelationType;

  // The UTF-8 copy is a temporary that lives until the call has returned, which is enough because
  // the result is an enum value and not a view. "P" gives print, while "p" gives nothing.
  static std::optional<RelationType> relationType(QStringView rawValue) {
    return partRelationType(QByteArrayView(rawValue.toUtf8()));
  }
  // The conversion to QString makes an owning copy of the code, so subPart gives a QString holding
  // "B".
  static QString rawValue(RelationType type) { return partRelationCode(type); }
  static QString displayName(RelationType type) { return partRelationDisplayName(type); }

  // A default-made record reads as a print relation, so code that fills one has to set the type
  // itself.
  RelationType relType = RelationType::print;
  Text childPartNum;
  Text parentPartNum;

  friend bool operator==(const BasicPartRelationship&, const BasicPartRelationship&) = default;
  friend size_t qHash(const BasicPartRelationship& r, size_t seed = 0) {
    // Child and parent are hashed in a fixed order, since the relation has a direction: swapping
    // the two part numbers makes a different, unequal record.
    return qHashMulti(seed, int(r.relType), r.childPartNum, r.parentPartNum);
  }
};

template <class Text>
struct BasicElement {
  Text elementID;
  Text partNum;
  qint64 colorID = 0;
  // An absent design ID and an empty one are unequal, because std::optional compares presence
  // before the value.
  std::optional<Text> designID;

  Text identity() const { return elementID; }
  friend bool operator==(const BasicElement&, const BasicElement&) = default;
  friend size_t qHash(const BasicElement& r, size_t seed = 0) {
    return detail::hashOptional(r.designID, qHashMulti(seed, r.elementID, r.partNum, r.colorID));
  }
};

template <class Text>
struct BasicMinifig {
  Text figNum;
  Text name;
  qint64 numParts = 0;
  std::optional<Text> imgURL;

  Text identity() const { return figNum; }
  friend bool operator==(const BasicMinifig&, const BasicMinifig&) = default;
  friend size_t qHash(const BasicMinifig& r, size_t seed = 0) {
    return detail::hashOptional(r.imgURL, qHashMulti(seed, r.figNum, r.name, r.numParts));
  }
};

template <class Text>
struct BasicRebrickableSet {
  Text setNum;
  Text name;
  qint64 year = 0;
  qint64 themeID = 0;
  qint64 numParts = 0;
  std::optional<Text> imgURL;

  Text identity() const { return setNum; }
  friend bool operator==(const BasicRebrickableSet&, const BasicRebrickableSet&) = default;
  friend size_t qHash(const BasicRebrickableSet& r, size_t seed = 0) {
    return detail::hashOptional(r.imgURL, qHashMulti(seed, r.setNum, r.name, r.year, r.themeID, r.numParts));
  }
};

// The id is the identity, not setNum: inventories 7 and 8 can name the same set and differ only in
// id and version.
template <class Text>
struct BasicInventory {
  qint64 id = 0;
  qint64 version = 0;
  Text setNum;  // a set number or a minifigure number

  qint64 identity() const { return id; }
  friend bool operator==(const BasicInventory&, const BasicInventory&) = default;
  friend size_t qHash(const BasicInventory& r, size_t seed = 0) { return qHashMulti(seed, r.id, r.version, r.setNum); }
};

// No single column identifies a line. Two lines can share inventory, part and color and still
// differ in isSpare, so equality and hash take the whole record.
template <class Text>
struct BasicInventoryPart {
  qint64 inventoryID = 0;
  Text partNum;
  qint64 colorID = 0;
  qint64 quantity = 0;
  bool isSpare = false;
  std::optional<Text> imgURL;

  friend bool operator==(const BasicInventoryPart&, const BasicInventoryPart&) = default;
  friend size_t qHash(const BasicInventoryPart& r, size_t seed = 0) {
    return detail::hashOptional(r.imgURL, qHashMulti(seed, r.inventoryID, r.partNum, r.colorID, r.quantity, r.isSpare));
  }
};

template <class Text>
struct BasicInventorySet {
  qint64 inventoryID = 0;
  Text setNum;
  qint64 quantity = 0;

  friend bool operator==(const BasicInventorySet&, const BasicInventorySet&) = default;
  friend size_t qHash(const BasicInventorySet& r, size_t seed = 0) {
    return qHashMulti(seed, r.inventoryID, r.setNum, r.quantity);
  }
};

// Has the same shape as BasicInventorySet but is a type of its own, so the compiler rejects a set
// line where a minifigure line is expected.
template <class Text>
struct BasicInventoryMinifig {
  qint64 inventoryID = 0;
  Text figNum;
  qint64 quantity = 0;

  friend bool operator==(const BasicInventoryMinifig&, const BasicInventoryMinifig&) = default;
  friend size_t qHash(const BasicInventoryMinifig& r, size_t seed = 0) {
    return qHashMulti(seed, r.inventoryID, r.figNum, r.quantity);
  }
};

using Theme = BasicTheme<QString>;
using Color = BasicColor<QString>;
using PartCategory = BasicPartCategory<QString>;
using Part = BasicPart<QString>;
using PartRelationship = BasicPartRelationship<QString>;
using Element = BasicElement<QString>;
using Minifig = BasicMinifig<QString>;
using RebrickableSet = BasicRebrickableSet<QString>;
using Inventory = BasicInventory<QString>;
using InventoryPart = BasicInventoryPart<QString>;
using InventorySet = BasicInventorySet<QString>;
using InventoryMinifig = BasicInventoryMinifig<QString>;

}  // namespace pellworth
