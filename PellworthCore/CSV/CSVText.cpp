/*
 * Cuts UTF-8 text into records and supplies the helpers that write fields and look up header
 * names. forEachRecord() feeds a CSVReader piece by piece, and finished rows come back through a
 * callback that decodes them and passes them to the visitor. Text it cannot split with certainty
 * makes it throw, with lineAt() turning the byte offset into a line number.
 */
#include "CSV/CSVText.h"

#include "CSV/CSVReader.h"

namespace pellworth::CSVText {

namespace {

// The line (from 1) of the byte at `offset`, counting the line breaks the records are cut at.
int lineAt(QByteArrayView utf8, qint64 offset) {
  int line = 1;
  // Positions from offset on read as 0, so the lookahead stays inside the counted part. For
  // "a\r\nb" and offset 3, CR and LF count once and the result is 2.
  const auto byte = [&](qint64 at) { return at < offset ? static_cast<unsigned char>(utf8[at]) : 0u; };
  for (qint64 i = 0; i < offset; ++i) {
    switch (byte(i)) {
      case '\r':
        if (byte(i + 1) == '\n') ++i;
        ++line;
        break;
      case '\n':
      case '\v':
      case '\f': ++line; break;
      case 0xC2:  // NEL
        if (byte(i + 1) == 0x85) ++line, ++i;
        break;
      case 0xE2:  // LINE SEPARATOR, PARAGRAPH SEPARATOR
        if (byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) ++line, i += 2;
        break;
      default: break;
    }
  }
  return line;
}

}  // namespace

void forEachRecord(QByteArrayView utf8, const std::function<void(QStringList&&)>& visit) {
  if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0) throw NulCharacter{lineAt(utf8, nul)};
  CSVReader reader(
      [&](CSVRow row) {
        // A quote closed inside a field leaves where this row's fields end unknowable: refuse it
        // as such before anything counts them.
        if (const auto stray = reader.textAfterQuoteOffset()) throw TextAfterQuote{lineAt(utf8, *stray)};
        QStringList fields;
        fields.reserve(qsizetype(row.size()));
        for (const QByteArrayView field : row) fields.append(QString::fromUtf8(field));
        visit(std::move(fields));
      },
      CSVReader::Options{.unicodeLineBreaks = true, .skipBlankRows = true, .quotesOnlyAtFieldStart = true});
  // In pieces: the reader keeps only the record it is in, not a second copy of the text.
  constexpr qsizetype kPiece = qsizetype(1) << 20;
  // 2,500,000 bytes go in as two pieces of 1,048,576 and one of 402,848; an empty text goes
  // straight to finish().
  for (qsizetype offset = 0; offset < utf8.size(); offset += kPiece) reader.append(utf8.sliced(offset, std::min(kPiece, utf8.size() - offset)));
  // This visits the last row even when its quote is still open, so a visitor's results count only
  // once the whole call returns without throwing.
  reader.finish();
  const auto unclosed = reader.unclosedQuoteOffset();
  const auto stray = reader.textAfterQuoteOffset();
  if (stray && (!unclosed || *stray < *unclosed)) throw TextAfterQuote{lineAt(utf8, *stray)};
  if (unclosed) throw UnclosedQuote{lineAt(utf8, *unclosed)};
}

// The range takes in LF, VT, FF and CR. The set has to match the breaks the reader cuts at, or
// escapeField() would leave one unquoted and the record would split there.
bool isLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString escapeField(QStringView text, Quoting quoting) {
  const bool needsQuotes = quoting == Quoting::always || std::any_of(text.begin(), text.end(), [](QChar c) {
                             return c == u',' || c == u'"' || isLineBreak(c);
                           });
  if (!needsQuotes) return text.toString();
  QString quoted;
  quoted.reserve(text.size() + 2);
  quoted += u'"';
  for (const QChar c : text) {
    // Doubling keeps the quote from closing the field: 6" tall is written as "6"" tall".
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  quoted += u'"';
  return quoted;
}

// The result is a view into the caller's characters, so it must not outlive them; a text of blanks
// alone gives an empty view.
QStringView trimHorizontalSpace(QStringView text) {
  const auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && horizontal(text[start])) ++start;
  while (end > start && horizontal(text[end - 1])) --end;
  return text.sliced(start, end - start);
}

QHash<QString, qsizetype> headerIndex(const QStringList& header) {
  QHash<QString, qsizetype> index;
  for (qsizetype i = 0; i < header.size(); ++i) {
    // A skipped name still takes up a position: id,,set_number gives id 0 and set_number 2.
    if (header[i].isEmpty()) continue;
    if (index.contains(header[i])) throw RepeatedColumn{header[i]};
    index.insert(header[i], i);
  }
  return index;
}

}  // namespace pellworth::CSVText
