#pragma once

#include "CollectionFiles/InventoryRecord.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace pellworth {

// The CSV text of a list of InventoryRecords: a header of the 28 column names, one line per
// record, LF between lines and none after the last. Pure; any thread.
namespace CSVCodec {

const QStringList& columns();

class DecodeError {
 public:
  enum class Kind {
    emptyFile,
    missingRequiredColumns,
    unclosedQuote,
    textAfterQuote,
    extraFields,
    nulCharacter,
    repeatedColumn
  };
  explicit DecodeError(Kind kind, int line = 0, QString column = {})
      : kind_(kind), line_(line), column_(std::move(column)) {}
  Kind kind() const { return kind_; }
  // Of the opening quote (unclosedQuote), of the text after a quote, of the row with more
  // fields than the header, of the NUL character.
  int line() const { return line_; }
  // The name the header gives twice (repeatedColumn).
  const QString& column() const { return column_; }
  // "The CSV file is empty." / "The CSV file is missing required columns (id, set_number)." /
  // "The quoted field that begins on line <n> is never closed." / "Line <n> has text after the
  // closing quote of a field." / "Line <n> has more fields than the header." / "Line <n> holds a
  // NUL character." / "The header names the column <name> twice."
  QString errorDescription() const;
  bool operator==(const DecodeError&) const = default;

 private:
  Kind kind_;
  int line_;
  QString column_;
};

struct DecodeResult {
  QList<InventoryRecord> records;
  QStringList errors;  // "Line <n>: missing id or set_number", one per rejected row
  bool operator==(const DecodeResult&) const = default;
};

QString encode(const QList<InventoryRecord>& records);
// Throws DecodeError. Columns are read by name, in any order; a missing date of addition is
// the decoding time.
DecodeResult decode(const QString& text);
// Empty for none; quoted when the text holds a comma, a double quote or a line break.
QString escapeField(const std::optional<QString>& value);
QStringList parseRow(QStringView line);

}  // namespace CSVCodec

}  // namespace pellworth
