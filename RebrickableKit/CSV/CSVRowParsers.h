#pragma once

#include "CSV/CSVReader.h"
#include "Records/CatalogRecords.h"

#include <QStringList>

#include <optional>

// One parser per table: a row of fields (header already dropped) becomes that table's
// record, or nothing when the row does not fit. Columns are taken by position; a row
// shorter than the table needs gives nothing, extra columns are ignored.
//
// Value rules shared by every table:
// - integer: an optional '+' or '-' then one or more ASCII digits, nothing else, within
//   64 bits;
// - Boolean: true exactly for "True" and "t";
// - optional text: empty text is absent.
namespace pellworth::CSVRowParsers {

std::optional<qint64> parseInteger(QByteArrayView field);
bool parseBoolean(QByteArrayView field);

// Text is QString, or QByteArrayView for views into the row's bytes.
template <class Text>
std::optional<BasicTheme<Text>> parseThemeAs(CSVRow row);
template <class Text>
std::optional<BasicColor<Text>> parseColorAs(CSVRow row);
template <class Text>
std::optional<BasicPartCategory<Text>> parsePartCategoryAs(CSVRow row);
template <class Text>
std::optional<BasicPart<Text>> parsePartAs(CSVRow row);
template <class Text>
std::optional<BasicPartRelationship<Text>> parsePartRelationshipAs(CSVRow row);
template <class Text>
std::optional<BasicElement<Text>> parseElementAs(CSVRow row);
template <class Text>
std::optional<BasicMinifig<Text>> parseMinifigAs(CSVRow row);
template <class Text>
std::optional<BasicRebrickableSet<Text>> parseSetAs(CSVRow row);
template <class Text>
std::optional<BasicInventory<Text>> parseInventoryAs(CSVRow row);
template <class Text>
std::optional<BasicInventoryPart<Text>> parseInventoryPartAs(CSVRow row);
template <class Text>
std::optional<BasicInventorySet<Text>> parseInventorySetAs(CSVRow row);
template <class Text>
std::optional<BasicInventoryMinifig<Text>> parseInventoryMinifigAs(CSVRow row);

inline std::optional<Theme> parseTheme(CSVRow row) { return parseThemeAs<QString>(row); }
inline std::optional<Color> parseColor(CSVRow row) { return parseColorAs<QString>(row); }
inline std::optional<PartCategory> parsePartCategory(CSVRow row) { return parsePartCategoryAs<QString>(row); }
inline std::optional<Part> parsePart(CSVRow row) { return parsePartAs<QString>(row); }
inline std::optional<PartRelationship> parsePartRelationship(CSVRow row) {
  return parsePartRelationshipAs<QString>(row);
}
inline std::optional<Element> parseElement(CSVRow row) { return parseElementAs<QString>(row); }
inline std::optional<Minifig> parseMinifig(CSVRow row) { return parseMinifigAs<QString>(row); }
inline std::optional<RebrickableSet> parseSet(CSVRow row) { return parseSetAs<QString>(row); }
inline std::optional<Inventory> parseInventory(CSVRow row) { return parseInventoryAs<QString>(row); }
inline std::optional<InventoryPart> parseInventoryPart(CSVRow row) { return parseInventoryPartAs<QString>(row); }
inline std::optional<InventorySet> parseInventorySet(CSVRow row) { return parseInventorySetAs<QString>(row); }
inline std::optional<InventoryMinifig> parseInventoryMinifig(CSVRow row) {
  return parseInventoryMinifigAs<QString>(row);
}

// The same parsers over rows of texts, as CSVParser::parse returns them.
std::optional<Theme> parseTheme(const QStringList& row);
std::optional<Color> parseColor(const QStringList& row);
std::optional<PartCategory> parsePartCategory(const QStringList& row);
std::optional<Part> parsePart(const QStringList& row);
std::optional<PartRelationship> parsePartRelationship(const QStringList& row);
std::optional<Element> parseElement(const QStringList& row);
std::optional<Minifig> parseMinifig(const QStringList& row);
std::optional<RebrickableSet> parseSet(const QStringList& row);
std::optional<Inventory> parseInventory(const QStringList& row);
std::optional<InventoryPart> parseInventoryPart(const QStringList& row);
std::optional<InventorySet> parseInventorySet(const QStringList& row);
std::optional<InventoryMinifig> parseInventoryMinifig(const QStringList& row);

}  // namespace pellworth::CSVRowParsers
