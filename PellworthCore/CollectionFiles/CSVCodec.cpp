/*
 * Converts inventory records to CSV text and back. encode() writes the column names and then one
 * line() per record, which relies on both listing the columns in the same order. decode() splits
 * the text into records, indexes the header by name, and has record() rebuild each row through a
 * Row that looks values up by column. Faults that make the layout doubtful throw a DecodeError and
 * give no result at all, while a row without a usable id or set number just adds a message and the
 * others are kept.
 */
#include "CollectionFiles/CSVCodec.h"

#include "CSV/CSVText.h"
#include "CollectionFiles/CSVValues.h"

#include <QHash>

namespace pellworth::CSVCodec {

namespace {

// Keeps "not set" apart from a value up to the last step, where escapeField() turns none into an
// empty field.
template <typename E>
std::optional<QString> raw(const std::optional<E>& value) {
  return value ? std::optional<QString>(rawValue(*value)) : std::nullopt;
}

std::optional<QString> number(const std::optional<qint64>& value) {
  return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

std::optional<QString> amount(const std::optional<Decimal>& value) {
  return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<QString> date(const std::optional<QDateTime>& value) {
  return value ? std::optional<QString>(CSVValues::formatDate(*value)) : std::nullopt;
}

// Written out for false as well, so a flag column is never empty in encoded text.
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The values stand in the order of columns(), 28 of each. Nothing checks this at compile time: a
// value moved or added here without the same change there would be written under the wrong name.
QString line(const InventoryRecord& r) {
  // Without braces the id has 36 characters, the length that record() insists on when reading it
  // back.
  const QList<std::optional<QString>> fields{
      r.id.toString(QUuid::WithoutBraces).toUpper(),
      r.setNumber,
      r.setName,
      number(r.year),
      r.theme,
      number(r.pieceCount),
      date(r.dateAdded),
      flag(r.isFavorite),
      r.notes,
      raw(r.acquisitionType),
      date(r.acquisitionDate),
      r.acquisitionSource,
      amount(r.pricePaid),
      r.priceCurrency,
      raw(r.overallCondition),
      raw(r.boxCondition),
      raw(r.instructionsCondition),
      raw(r.builtStatus),
      raw(r.stickerStatus),
      raw(r.completeness),
      flag(r.isDisposed),
      raw(r.disposalType),
      date(r.disposalDate),
      amount(r.disposalPrice),
      r.disposalCurrency,
      r.disposalNotes,
      flag(r.isTrashed),
      date(r.trashedDate),
  };
  QStringList escaped;
  escaped.reserve(fields.size());
  // Each field is escaped before the join, so the commas between fields are the only ones outside
  // quotes.
  for (const auto& field : fields) escaped.append(escapeField(field));
  return escaped.join(u',');
}

// Values of one row by column name, trimmed; empty counts as none.
class Row {
 public:
  // Keeps references only, so the field list and the index must both outlive the Row.
  Row(const QStringList& fields, const QHash<QString, qsizetype>& index) : fields_(fields), index_(index) {}

  // The other getters all start here, so three cases look the same to them: a column the header
  // lacks, a row too short to reach it, and a field of nothing but blanks. With set_number at
  // position 1, a row of one field gives none.
  std::optional<QString> text(const QString& column) const {
    const auto found = index_.constFind(column);
    if (found == index_.constEnd() || *found >= fields_.size()) return std::nullopt;
    const QStringView value = CSVText::trimHorizontalSpace(fields_[*found]);
    if (value.isEmpty()) return std::nullopt;
    return value.toString();
  }
  // Text the parser turns down gives none, just like an empty field, so a bad number loses that
  // value but does not reject the row.
  std::optional<qint64> integer(const QString& column) const {
    const auto value = text(column);
    return value ? CSVValues::parseInteger<qint64>(*value) : std::nullopt;
  }
  std::optional<Decimal> decimal(const QString& column) const {
    const auto value = text(column);
    return value ? Decimal::fromString(*value) : std::nullopt;
  }
  std::optional<QDateTime> date(const QString& column) const {
    const auto value = text(column);
    return value ? CSVValues::parseDate(*value) : std::nullopt;
  }
  // Hands over the optional itself, so parseBool() also decides what a missing value means.
  bool flag(const QString& column) const { return CSVValues::parseBool(text(column)); }
  template <typename E>
  std::optional<E> enumeration(const QString& column) const {
    // Compared with the stored raw values, so text that matches no case leaves the property unset.
    const auto value = text(column);
    return value ? fromRawValue<E>(*value) : std::nullopt;
  }

 private:
  const QStringList& fields_;
  const QHash<QString, qsizetype>& index_;
};

// Requires an id and a set number and returns none without them. Everything else is optional, and
// an unreadable value there is simply dropped.
std::optional<InventoryRecord> record(const Row& row) {
  const auto idText = row.text(QStringLiteral("id"));
  const auto setNumber = row.text(QStringLiteral("set_number"));
  // Text that is no UUID also gives a null id. The isNull() test has to come first in the check
  // below, because it is what guarantees that idText holds a value before its size is read. The 36
  // characters are 32 hex digits and 4 hyphens; with braces there would be 38.
  const QUuid id = idText ? QUuid::fromString(*idText) : QUuid();
  // QUuid also takes braces; only the bare 8-4-4-4-12 form is an identifier here.
  if (id.isNull() || idText->size() != 36 || !setNumber) return std::nullopt;
  InventoryRecord r;
  r.id = id;
  r.setNumber = *setNumber;
  r.setName = row.text(QStringLiteral("set_name"));
  r.year = row.integer(QStringLiteral("year"));
  r.theme = row.text(QStringLiteral("theme"));
  r.pieceCount = row.integer(QStringLiteral("piece_count"));
  // An unreadable date falls back to the current time too. The clock is read for each row, so rows
  // of one file can differ slightly.
  r.dateAdded = row.date(QStringLiteral("date_added")).value_or(QDateTime::currentDateTimeUtc());
  r.isFavorite = row.flag(QStringLiteral("is_favorite"));
  r.notes = row.text(QStringLiteral("notes"));
  r.acquisitionType = row.enumeration<AcquisitionType>(QStringLiteral("acquisition_type"));
  r.acquisitionDate = row.date(QStringLiteral("acquisition_date"));
  r.acquisitionSource = row.text(QStringLiteral("acquisition_source"));
  r.pricePaid = row.decimal(QStringLiteral("price_paid"));
  r.priceCurrency = row.text(QStringLiteral("price_currency"));
  r.overallCondition = row.enumeration<OverallCondition>(QStringLiteral("overall_condition"));
  r.boxCondition = row.enumeration<BoxCondition>(QStringLiteral("box_condition"));
  r.instructionsCondition = row.enumeration<InstructionsCondition>(QStringLiteral("instructions_condition"));
  r.builtStatus = row.enumeration<BuiltStatus>(QStringLiteral("built_status"));
  r.stickerStatus = row.enumeration<StickerStatus>(QStringLiteral("sticker_status"));
  r.completeness = row.enumeration<SetCompleteness>(QStringLiteral("completeness"));
  r.isDisposed = row.flag(QStringLiteral("is_disposed"));
  r.disposalType = row.enumeration<DisposalType>(QStringLiteral("disposal_type"));
  r.disposalDate = row.date(QStringLiteral("disposal_date"));
  r.disposalPrice = row.decimal(QStringLiteral("disposal_price"));
  r.disposalCurrency = row.text(QStringLiteral("disposal_currency"));
  r.disposalNotes = row.text(QStringLiteral("disposal_notes"));
  r.isTrashed = row.flag(QStringLiteral("is_trashed"));
  r.trashedDate = row.date(QStringLiteral("trashed_date"));
  return r;
}

}  // namespace

// Built on the first call and shared from then on. The order matters to encode() only; decode()
// goes by name, but record() spells these names out again, so a renamed column has to be changed
// there as well.
const QStringList& columns() {
  static const QStringList names{
      "id",
      "set_number",
      "set_name",
      "year",
      "theme",
      "piece_count",
      "date_added",
      "is_favorite",
      "notes",
      "acquisition_type",
      "acquisition_date",
      "acquisition_source",
      "price_paid",
      "price_currency",
      "overall_condition",
      "box_condition",
      "instructions_condition",
      "built_status",
      "sticker_status",
      "completeness",
      "is_disposed",
      "disposal_type",
      "disposal_date",
      "disposal_price",
      "disposal_currency",
      "disposal_notes",
      "is_trashed",
      "trashed_date",
  };
  return names;
}

QString DecodeError::errorDescription() const {
  switch (kind_) {
    case Kind::emptyFile: return QStringLiteral("The CSV file is empty.");
    case Kind::missingRequiredColumns:
      return QStringLiteral("The CSV file is missing required columns (id, set_number).");
    case Kind::unclosedQuote:
      return QStringLiteral("The quoted field that begins on line %1 is never closed.").arg(line_);
    case Kind::textAfterQuote: return QStringLiteral("Line %1 has text after the closing quote of a field.").arg(line_);
    case Kind::extraFields: return QStringLiteral("Line %1 has more fields than the header.").arg(line_);
    case Kind::nulCharacter: return QStringLiteral("Line %1 holds a NUL character.").arg(line_);
    case Kind::repeatedColumn: return QStringLiteral("The header names the column %1 twice.").arg(column_);
  }
  // Every kind returns from the switch; this is for a value outside the enum.
  return {};
}

// An empty list gives the header line alone. A record with a line break in its notes spans several
// lines of the text, but the break is quoted and so does not end the record.
QString encode(const QList<InventoryRecord>& records) {
  QStringList lines{columns().join(u',')};
  for (const InventoryRecord& r : records) lines.append(line(r));
  return lines.join(u'\n');
}

// Checks go from the whole text to the single row: splitting, then the header, then the rows. The
// splitting errors are translated here so that callers have one exception type to handle.
DecodeResult decode(const QString& text) {
  QList<QStringList> records;
  try {
    records = CSVText::readRecords(text);
  } catch (const CSVText::UnclosedQuote& quote) {
    throw DecodeError(DecodeError::Kind::unclosedQuote, quote.line);
  } catch (const CSVText::TextAfterQuote& text) {
    throw DecodeError(DecodeError::Kind::textAfterQuote, text.line);
  } catch (const CSVText::NulCharacter& nul) {
    throw DecodeError(DecodeError::Kind::nulCharacter, nul.line);
  }
  // Must come before the header is taken, since first() needs a non-empty list.
  if (records.isEmpty()) throw DecodeError(DecodeError::Kind::emptyFile);
  QHash<QString, qsizetype> index;
  try {
    index = CSVText::headerIndex(records.first());
  } catch (const CSVText::RepeatedColumn& repeated) {
    throw DecodeError(DecodeError::Kind::repeatedColumn, 1, repeated.name);
  }
  // Names are compared exactly, so a header with "ID" or a blank before "id" counts as lacking the
  // column.
  if (!index.contains(QStringLiteral("id")) || !index.contains(QStringLiteral("set_number")))
    throw DecodeError(DecodeError::Kind::missingRequiredColumns);
  DecodeResult result;
  // Starts after the header, so a file with a header only gives an empty result and no error. A
  // short row is accepted: with 28 columns, a row of 3 fields reads the other 25 as none, whereas
  // one of 29 ends the decoding.
  for (qsizetype n = 1; n < records.size(); ++n) {
    // Its values stand one column on from where their names are: none can be taken.
    if (records[n].size() > records.first().size()) throw DecodeError(DecodeError::Kind::extraFields, int(n + 1));
    if (auto r = record(Row(records[n], index)))
      result.records.append(std::move(*r));
    else
      result.errors.append(QStringLiteral("Line %1: missing id or set_number").arg(n + 1));
  }
  return result;
}

// None and an empty text are both written as nothing, and both come back from decode() as none.
QString escapeField(const std::optional<QString>& value) { return value ? CSVText::escapeField(*value) : QString(); }

QStringList parseRow(QStringView line) { return CSVText::parseRecord(line); }

}  // namespace pellworth::CSVCodec
