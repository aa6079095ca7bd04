#include "CSV/CSVRowParsers.h"

#include <limits>
#include <vector>

namespace pellworth::CSVRowParsers {

namespace {

QString text(QByteArrayView field) {
  return QString::fromUtf8(field);
}

std::optional<QString> optionalText(QByteArrayView field) {
  if (field.isEmpty()) return std::nullopt;
  return QString::fromUtf8(field);
}

// Runs a byte-row parser over a row of texts.
template <class Parser>
auto overTexts(const QStringList& row, Parser parser) {
  std::vector<QByteArray> utf8;
  utf8.reserve(size_t(row.size()));
  for (const QString& field : row) utf8.push_back(field.toUtf8());
  const std::vector<QByteArrayView> views(utf8.begin(), utf8.end());
  return parser(CSVRow(views));
}

}  // namespace

std::optional<qint64> parseInteger(QByteArrayView field) {
  qsizetype i = 0;
  const bool negative = !field.isEmpty() && field[0] == '-';
  if (!field.isEmpty() && (field[0] == '+' || field[0] == '-')) i = 1;
  if (i == field.size()) return std::nullopt;
  // Accumulate toward the sign so the most negative value fits too.
  qint64 value = 0;
  constexpr qint64 min = std::numeric_limits<qint64>::min();
  constexpr qint64 max = std::numeric_limits<qint64>::max();
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (negative) {
      if (value < (min + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
      if (value > (max - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  return value;
}

bool parseBoolean(QByteArrayView field) {
  return field == "True" || field == "t";
}

std::optional<Theme> parseTheme(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto id = parseInteger(row[0]);
  if (!id) return std::nullopt;
  return Theme{*id, text(row[1]), parseInteger(row[2])};
}

std::optional<Color> parseColor(CSVRow row) {
  if (row.size() < 4) return std::nullopt;
  const auto id = parseInteger(row[0]);
  if (!id) return std::nullopt;
  return Color{*id, text(row[1]), text(row[2]), parseBoolean(row[3])};
}

std::optional<PartCategory> parsePartCategory(CSVRow row) {
  if (row.size() < 2) return std::nullopt;
  const auto id = parseInteger(row[0]);
  if (!id) return std::nullopt;
  return PartCategory{*id, text(row[1])};
}

std::optional<Part> parsePart(CSVRow row) {
  if (row.size() < 4) return std::nullopt;
  const auto category = parseInteger(row[2]);
  if (!category) return std::nullopt;
  return Part{text(row[0]), text(row[1]), *category, text(row[3])};
}

std::optional<PartRelationship> parsePartRelationship(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto type = PartRelationship::relationType(text(row[0]));
  if (!type) return std::nullopt;
  return PartRelationship{*type, text(row[1]), text(row[2])};
}

std::optional<Element> parseElement(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto color = parseInteger(row[2]);
  if (!color) return std::nullopt;
  return Element{text(row[0]), text(row[1]), *color, row.size() > 3 ? optionalText(row[3]) : std::nullopt};
}

std::optional<Minifig> parseMinifig(CSVRow row) {
  if (row.size() < 4) return std::nullopt;
  const auto parts = parseInteger(row[2]);
  if (!parts) return std::nullopt;
  return Minifig{text(row[0]), text(row[1]), *parts, optionalText(row[3])};
}

std::optional<RebrickableSet> parseSet(CSVRow row) {
  if (row.size() < 6) return std::nullopt;
  const auto year = parseInteger(row[2]);
  const auto theme = parseInteger(row[3]);
  const auto parts = parseInteger(row[4]);
  if (!year || !theme || !parts) return std::nullopt;
  return RebrickableSet{text(row[0]), text(row[1]), *year, *theme, *parts, optionalText(row[5])};
}

std::optional<Inventory> parseInventory(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto id = parseInteger(row[0]);
  const auto version = parseInteger(row[1]);
  if (!id || !version) return std::nullopt;
  return Inventory{*id, *version, text(row[2])};
}

std::optional<InventoryPart> parseInventoryPart(CSVRow row) {
  if (row.size() < 6) return std::nullopt;
  const auto inventory = parseInteger(row[0]);
  const auto color = parseInteger(row[2]);
  const auto quantity = parseInteger(row[3]);
  if (!inventory || !color || !quantity) return std::nullopt;
  return InventoryPart{*inventory, text(row[1]), *color, *quantity, parseBoolean(row[4]), optionalText(row[5])};
}

std::optional<InventorySet> parseInventorySet(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto inventory = parseInteger(row[0]);
  const auto quantity = parseInteger(row[2]);
  if (!inventory || !quantity) return std::nullopt;
  return InventorySet{*inventory, text(row[1]), *quantity};
}

std::optional<InventoryMinifig> parseInventoryMinifig(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto inventory = parseInteger(row[0]);
  const auto quantity = parseInteger(row[2]);
  if (!inventory || !quantity) return std::nullopt;
  return InventoryMinifig{*inventory, text(row[1]), *quantity};
}

#define PELLWORTH_OVER_TEXTS(Record, name) \
  std::optional<Record> name(const QStringList& row) { return overTexts(row, [](CSVRow r) { return name(r); }); }

PELLWORTH_OVER_TEXTS(Theme, parseTheme)
PELLWORTH_OVER_TEXTS(Color, parseColor)
PELLWORTH_OVER_TEXTS(PartCategory, parsePartCategory)
PELLWORTH_OVER_TEXTS(Part, parsePart)
PELLWORTH_OVER_TEXTS(PartRelationship, parsePartRelationship)
PELLWORTH_OVER_TEXTS(Element, parseElement)
PELLWORTH_OVER_TEXTS(Minifig, parseMinifig)
PELLWORTH_OVER_TEXTS(RebrickableSet, parseSet)
PELLWORTH_OVER_TEXTS(Inventory, parseInventory)
PELLWORTH_OVER_TEXTS(InventoryPart, parseInventoryPart)
PELLWORTH_OVER_TEXTS(InventorySet, parseInventorySet)
PELLWORTH_OVER_TEXTS(InventoryMinifig, parseInventoryMinifig)

#undef PELLWORTH_OVER_TEXTS

}  // namespace pellworth::CSVRowParsers
