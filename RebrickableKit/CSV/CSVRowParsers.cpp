/*
 * Turns the fields of one table row into a typed record, or into nothing when a required column is
 * missing or malformed. Each template parser checks the row length first, because the columns are
 * then read by index without further checks, and converts the required numbers before building the
 * record. The templates serve two text types: QString records own their text, while QByteArrayView
 * records borrow the row's bytes. The overloads for QStringList convert to UTF-8 and go through
 * the same parsers, so both inputs follow the same rules.
 */
#include "CSV/CSVRowParsers.h"

#include <limits>
#include <type_traits>
#include <vector>

namespace pellworth::CSVRowParsers {

namespace {

// For QByteArrayView the field itself is returned without a copy, so a record built from it is
// valid only as long as the row's bytes are.
template <class Text>
Text text(QByteArrayView field) {
  if constexpr (std::is_same_v<Text, QString>)
    return QString::fromUtf8(field);
  else
    return field;
}

template <class Text>
std::optional<Text> optionalText(QByteArrayView field) {
  if (field.isEmpty()) return std::nullopt;
  return text<Text>(field);
}

// Runs a byte-row parser over a row of texts.
template <class Parser>
auto overTexts(const QStringList& row, Parser parser) {
  // Owns the bytes that the views point into until the parser returns. Only parsers whose records
  // own their text fit here: a record of views would dangle once this vector is destroyed.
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
  // Catches an empty field as well as a lone sign: "" leaves i at 0 with size 0, "-" leaves it at
  // 1 with size 1.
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
      // Tests before multiplying, since signed overflow is undefined. Division truncates toward
      // zero: at value -922337203685477580, digit 8 gives a limit of -922337203685477580 and
      // passes, reaching the minimum exactly, while digit 9 gives -922337203685477579 and is
      // refused.
      if (value < (min + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
      // The mirrored test: at value 922337203685477580, digit 7 still fits and gives the maximum,
      // while digit 8 lowers the limit to 922337203685477579 and is refused.
      if (value > (max - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  return value;
}

// Has no failure result: "true", "1" or an empty field reads as false, and the row is kept.
bool parseBoolean(QByteArrayView field) { return field == "True" || field == "t"; }

template <class Text>
std::optional<BasicTheme<Text>> parseThemeAs(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto id = parseInteger(row[0]);
  if (!id) return std::nullopt;
  // The third column goes in as an optional: an empty or malformed number leaves it without a
  // value instead of rejecting the row, unlike the id.
  return BasicTheme<Text>{*id, text<Text>(row[1]), parseInteger(row[2])};
}

template <class Text>
std::optional<BasicColor<Text>> parseColorAs(CSVRow row) {
  if (row.size() < 4) return std::nullopt;
  const auto id = parseInteger(row[0]);
  if (!id) return std::nullopt;
  return BasicColor<Text>{*id, text<Text>(row[1]), text<Text>(row[2]), parseBoolean(row[3])};
}

template <class Text>
std::optional<BasicPartCategory<Text>> parsePartCategoryAs(CSVRow row) {
  if (row.size() < 2) return std::nullopt;
  const auto id = parseInteger(row[0]);
  if (!id) return std::nullopt;
  return BasicPartCategory<Text>{*id, text<Text>(row[1])};
}

template <class Text>
std::optional<BasicPart<Text>> parsePartAs(CSVRow row) {
  if (row.size() < 4) return std::nullopt;
  // The category is the one column here whose content can reject the row; the texts, the part
  // number included, are taken as they are, even when empty.
  const auto category = parseInteger(row[2]);
  if (!category) return std::nullopt;
  return BasicPart<Text>{text<Text>(row[0]), text<Text>(row[1]), *category, text<Text>(row[3])};
}

template <class Text>
std::optional<BasicPartRelationship<Text>> parsePartRelationshipAs(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  // The first column is a code, not a number; one that partRelationType() does not recognise drops
  // the whole row.
  const auto type = partRelationType(row[0]);
  if (!type) return std::nullopt;
  return BasicPartRelationship<Text>{*type, text<Text>(row[1]), text<Text>(row[2])};
}

template <class Text>
std::optional<BasicElement<Text>> parseElementAs(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto color = parseInteger(row[2]);
  if (!color) return std::nullopt;
  // The fourth column may be missing altogether: a row of three fields and a row whose fourth
  // field is empty give the same record.
  return BasicElement<Text>{text<Text>(row[0]), text<Text>(row[1]), *color,
                            row.size() > 3 ? optionalText<Text>(row[3]) : std::nullopt};
}

template <class Text>
std::optional<BasicMinifig<Text>> parseMinifigAs(CSVRow row) {
  if (row.size() < 4) return std::nullopt;
  const auto parts = parseInteger(row[2]);
  if (!parts) return std::nullopt;
  // Here the last column must be present, since four fields are required, but it may be empty and
  // then counts as absent.
  return BasicMinifig<Text>{text<Text>(row[0]), text<Text>(row[1]), *parts, optionalText<Text>(row[3])};
}

template <class Text>
std::optional<BasicRebrickableSet<Text>> parseSetAs(CSVRow row) {
  if (row.size() < 6) return std::nullopt;
  const auto year = parseInteger(row[2]);
  const auto theme = parseInteger(row[3]);
  const auto parts = parseInteger(row[4]);
  // One bad number rejects the whole row, so a record never carries a made-up value such as 0 for
  // a field that did not parse.
  if (!year || !theme || !parts) return std::nullopt;
  return BasicRebrickableSet<Text>{text<Text>(row[0]),        text<Text>(row[1]), *year, *theme, *parts,
                                   optionalText<Text>(row[5])};
}

template <class Text>
std::optional<BasicInventory<Text>> parseInventoryAs(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto id = parseInteger(row[0]);
  const auto version = parseInteger(row[1]);
  if (!id || !version) return std::nullopt;
  return BasicInventory<Text>{*id, *version, text<Text>(row[2])};
}

template <class Text>
std::optional<BasicInventoryPart<Text>> parseInventoryPartAs(CSVRow row) {
  if (row.size() < 6) return std::nullopt;
  const auto inventory = parseInteger(row[0]);
  const auto color = parseInteger(row[2]);
  const auto quantity = parseInteger(row[3]);
  if (!inventory || !color || !quantity) return std::nullopt;
  // Only the three numbers can reject a row of six or more fields; an odd Boolean becomes false
  // and an empty last field becomes absent.
  return BasicInventoryPart<Text>{*inventory, text<Text>(row[1]),   *color,
                                  *quantity,  parseBoolean(row[4]), optionalText<Text>(row[5])};
}

template <class Text>
std::optional<BasicInventorySet<Text>> parseInventorySetAs(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto inventory = parseInteger(row[0]);
  const auto quantity = parseInteger(row[2]);
  if (!inventory || !quantity) return std::nullopt;
  return BasicInventorySet<Text>{*inventory, text<Text>(row[1]), *quantity};
}

template <class Text>
std::optional<BasicInventoryMinifig<Text>> parseInventoryMinifigAs(CSVRow row) {
  if (row.size() < 3) return std::nullopt;
  const auto inventory = parseInteger(row[0]);
  const auto quantity = parseInteger(row[2]);
  if (!inventory || !quantity) return std::nullopt;
  return BasicInventoryMinifig<Text>{*inventory, text<Text>(row[1]), *quantity};
}

// The template bodies are in this source file and the header only declares them, so both text
// types must be instantiated here or callers elsewhere would fail to link.
#define PELLWORTH_INSTANTIATE(Record, name)                                 \
  template std::optional<Basic##Record<QString>> name##As<QString>(CSVRow); \
  template std::optional<Basic##Record<QByteArrayView>> name##As<QByteArrayView>(CSVRow);

// Expands to parseThemeAs<QString> and parseThemeAs<QByteArrayView>, both returning BasicTheme
// records. A new table needs an entry here and, for rows of texts, one in the list below.
PELLWORTH_INSTANTIATE(Theme, parseTheme)
PELLWORTH_INSTANTIATE(Color, parseColor)
PELLWORTH_INSTANTIATE(PartCategory, parsePartCategory)
PELLWORTH_INSTANTIATE(Part, parsePart)
PELLWORTH_INSTANTIATE(PartRelationship, parsePartRelationship)
PELLWORTH_INSTANTIATE(Element, parseElement)
PELLWORTH_INSTANTIATE(Minifig, parseMinifig)
PELLWORTH_INSTANTIATE(RebrickableSet, parseSet)
PELLWORTH_INSTANTIATE(Inventory, parseInventory)
PELLWORTH_INSTANTIATE(InventoryPart, parseInventoryPart)
PELLWORTH_INSTANTIATE(InventorySet, parseInventorySet)
PELLWORTH_INSTANTIATE(InventoryMinifig, parseInventoryMinifig)

#undef PELLWORTH_INSTANTIATE

#define PELLWORTH_OVER_TEXTS(Record, name)                   \
  std::optional<Record> name(const QStringList& row) {       \
    return overTexts(row, [](CSVRow r) { return name(r); }); \
  }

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
