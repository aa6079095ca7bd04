/*
 * Feeds arbitrary bytes to the CSV reader and checks that the rows and the unclosed quote's offset
 * are the same however the input is cut, under both the default and the strict options. The same
 * bytes then go through every table's row parser and the whole-text parser, whose results are
 * dropped: there only a crash or a sanitizer report counts.
 */
#include "FuzzTargets.h"

#include "CSV/CSVParser.h"
#include "CSV/CSVReader.h"
#include "CSV/CSVRowParsers.h"

#include <QByteArray>
#include <QStringList>

namespace pellworth::fuzz {

namespace {

struct Read {
  QList<QStringList> rows;
  std::optional<qint64> unclosedQuote;
  bool operator==(const Read&) const = default;
};

// `chunk` must be at least 1, or the loop would never advance. The last piece may be shorter: 10
// bytes in chunks of 4 arrive as 4, 4 and 2.
Read rowsInChunks(QByteArrayView bytes, qsizetype chunk, CSVReader::Options options = {}) {
  Read read;
  CSVReader reader(
      [&](CSVRow row) {
        QStringList fields;
        // The row's fields are only views, so they are copied into strings that can be compared
        // after the reader is gone.
        for (QByteArrayView field : row) fields.append(QString::fromUtf8(field));
        read.rows.append(fields);
      },
      options);
  for (qsizetype at = 0; at < bytes.size(); at += chunk)
    reader.append(bytes.sliced(at, qMin(chunk, bytes.size() - at)));
  reader.finish();
  read.unclosedQuote = reader.unclosedQuoteOffset();
  return read;
}

void parseAsEveryTable(CSVRow row) {
  using namespace CSVRowParsers;
  (void)parseTheme(row);
  (void)parseColor(row);
  (void)parsePartCategory(row);
  (void)parsePart(row);
  (void)parsePartRelationship(row);
  (void)parseElement(row);
  (void)parseMinifig(row);
  (void)parseSet(row);
  (void)parseInventory(row);
  (void)parseInventoryPart(row);
  (void)parseInventorySet(row);
  (void)parseInventoryMinifig(row);
}

}  // namespace

// The first byte picks a chunk size: rows must not depend on where the input is cut.
int csv(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Gives 1 to 17, never 0: a first byte of 20 makes chunks of 4. That byte is not part of the CSV
  // text.
  const qsizetype chunk = data[0] % 17 + 1;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const qsizetype all = qMax<qsizetype>(bytes.size(), 1);
  require(rowsInChunks(bytes, chunk) == rowsInChunks(bytes, all));
  // The collection file's reading: quotes only at a field's start, every line break.
  const CSVReader::Options strict{.unicodeLineBreaks = true, .skipBlankRows = true, .quotesOnlyAtFieldStart = true};
  const Read strictWhole = rowsInChunks(bytes, all, strict);
  require(rowsInChunks(bytes, chunk, strict) == strictWhole);
  require(!strictWhole.unclosedQuote || bytes[*strictWhole.unclosedQuote] == '"');

  CSVReader reader([](CSVRow row) { parseAsEveryTable(row); });
  reader.append(bytes);
  reader.finish();
  (void)CSVParser::parse(bytes);
  return 0;
}

}  // namespace pellworth::fuzz
