#include "FuzzTargets.h"

#include "CSV/CSVParser.h"
#include "CSV/CSVReader.h"
#include "CSV/CSVRowParsers.h"

#include <QByteArray>
#include <QStringList>

namespace pellworth::fuzz {

namespace {

QList<QStringList> rowsInChunks(QByteArrayView bytes, qsizetype chunk) {
  QList<QStringList> rows;
  CSVReader reader([&](CSVRow row) {
    QStringList fields;
    for (QByteArrayView field : row) fields.append(QString::fromUtf8(field));
    rows.append(fields);
  });
  for (qsizetype at = 0; at < bytes.size(); at += chunk)
    reader.append(bytes.sliced(at, qMin(chunk, bytes.size() - at)));
  reader.finish();
  return rows;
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
  const qsizetype chunk = data[0] % 17 + 1;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const QList<QStringList> whole = rowsInChunks(bytes, qMax<qsizetype>(bytes.size(), 1));
  require(rowsInChunks(bytes, chunk) == whole);

  CSVReader reader([](CSVRow row) { parseAsEveryTable(row); });
  reader.append(bytes);
  reader.finish();
  (void)CSVParser::parse(bytes);
  return 0;
}

}  // namespace pellworth::fuzz
