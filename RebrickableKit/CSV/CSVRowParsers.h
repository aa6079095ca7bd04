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

std::optional<Theme> parseTheme(CSVRow row);
std::optional<Color> parseColor(CSVRow row);
std::optional<PartCategory> parsePartCategory(CSVRow row);
std::optional<Part> parsePart(CSVRow row);
std::optional<PartRelationship> parsePartRelationship(CSVRow row);
std::optional<Element> parseElement(CSVRow row);
std::optional<Minifig> parseMinifig(CSVRow row);
std::optional<RebrickableSet> parseSet(CSVRow row);
std::optional<Inventory> parseInventory(CSVRow row);
std::optional<InventoryPart> parseInventoryPart(CSVRow row);
std::optional<InventorySet> parseInventorySet(CSVRow row);
std::optional<InventoryMinifig> parseInventoryMinifig(CSVRow row);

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
