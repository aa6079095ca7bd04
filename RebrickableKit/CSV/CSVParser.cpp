/*
 * Collects the rows that `CSVReader` hands over into a list of decoded texts, then drops the
 * header.
 */
#include "CSV/CSVParser.h"

#include "CSV/CSVReader.h"

namespace pellworth::CSVParser {

QList<QStringList> parse(QByteArrayView utf8) {
  QList<QStringList> rows;
  // The field views are valid only during this call, so each field is copied into a string here.
  CSVReader reader([&](CSVRow row) {
    QStringList fields;
    fields.reserve(qsizetype(row.size()));
    for (const QByteArrayView field : row) fields.append(field.isValidUtf8() ? QString::fromUtf8(field) : QString(""));
    rows.append(std::move(fields));
  });
  reader.append(utf8);
  // Without this, a last row that has no line break would be lost.
  reader.finish();
  if (!rows.isEmpty()) rows.removeFirst();
  return rows;
}

// The temporary UTF-8 bytes live until the call returns, and the rows hold their own copies.
QList<QStringList> parse(const QString& text) { return parse(QByteArrayView(text.toUtf8())); }

}  // namespace pellworth::CSVParser
