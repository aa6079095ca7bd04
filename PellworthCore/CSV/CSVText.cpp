#include "CSV/CSVText.h"

#include "CSV/CSVReader.h"

namespace pellworth::CSVText {

namespace {

void readInto(QByteArrayView utf8, const std::function<void(QStringList&&)>& onRecord) {
  CSVReader reader(
      [&](CSVRow row) {
        QStringList fields;
        fields.reserve(qsizetype(row.size()));
        for (const QByteArrayView field : row) fields.append(QString::fromUtf8(field));
        onRecord(std::move(fields));
      },
      CSVReader::Options{.unicodeLineBreaks = true, .skipBlankRows = true});
  reader.append(utf8);
  reader.finish();
}

}  // namespace

bool isLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString escapeField(QStringView text) {
  const bool needsQuotes =
      std::any_of(text.begin(), text.end(), [](QChar c) { return c == u',' || c == u'"' || isLineBreak(c); });
  if (!needsQuotes) return text.toString();
  QString quoted;
  quoted.reserve(text.size() + 2);
  quoted += u'"';
  for (const QChar c : text) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  quoted += u'"';
  return quoted;
}

QStringView trimHorizontalSpace(QStringView text) {
  const auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && horizontal(text[start])) ++start;
  while (end > start && horizontal(text[end - 1])) --end;
  return text.sliced(start, end - start);
}

QList<QStringList> readRecords(QByteArrayView utf8) {
  QList<QStringList> records;
  readInto(utf8, [&](QStringList&& fields) { records.append(std::move(fields)); });
  return records;
}

QList<QStringList> readRecords(const QString& text) { return readRecords(QByteArrayView(text.toUtf8())); }

QStringList parseRecord(QStringView line) {
  QStringList first;
  bool seen = false;
  CSVReader reader([&](CSVRow row) {
    if (seen) return;
    seen = true;
    for (const QByteArrayView field : row) first.append(QString::fromUtf8(field));
  });
  reader.append(QByteArrayView(line.toUtf8()));
  reader.finish();
  // An empty line is one empty field.
  return seen ? first : QStringList{QString()};
}

}  // namespace pellworth::CSVText
