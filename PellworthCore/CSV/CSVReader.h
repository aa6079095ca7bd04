#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace pellworth {

// One row's fields as bytes: quotes already resolved, not yet decoded. The views are
// valid only during the call that receives them.
using CSVRow = std::span<const QByteArrayView>;

// Splits comma-separated bytes into rows, a chunk at a time, so a table of any size is
// walked in bounded memory. Rows include the header line; the caller drops it.
//
// Only comma, double quote and line breaks are special. A double quote outside quotes opens a
// quoted section wherever it stands in the field (unless Options say otherwise); inside one, a doubled quote is a
// literal quote, a lone one closes it, and commas and line breaks are plain text. Outside quotes CR, LF and CR LF each
// end a row. A final line break makes no empty row; text ending inside quotes ends the last field, and
// unclosedQuoteOffset() tells where that field's quote stood.
class CSVReader {
 public:
  using RowHandler = std::function<void(CSVRow)>;

  struct Options {
    // VT, FF, NEL (U+0085), LINE SEPARATOR and PARAGRAPH SEPARATOR end a row too.
    bool unicodeLineBreaks = false;
    // Rows of nothing at all (no character, no quote) are not handed over.
    bool skipBlankRows = false;
    // A double quote opens a quoted section only as the first character of a field; anywhere
    // else, also after the section has closed, it is an ordinary character. A quote typed as an
    // inch mark then stays in its field instead of running on over the rows that follow.
    bool quotesOnlyAtFieldStart = false;
    // A row of more bytes than this (line break not counted) ends the reading with
    // RowTooLongError, before the reader holds much more of it; 0 is no bound.
    qsizetype maxRowBytes = 0;
  };

  class RowTooLongError : public std::length_error {
   public:
    explicit RowTooLongError(qsizetype bound) : std::length_error("CSV row too long"), bound_(bound) {}
    qsizetype bound() const { return bound_; }

   private:
    qsizetype bound_;
  };

  explicit CSVReader(RowHandler onRow) : CSVReader(std::move(onRow), Options{}) {}
  CSVReader(RowHandler onRow, Options options);

  // Adds bytes and hands over every row they complete.
  void append(QByteArrayView bytes);
  // The input has ended: hands over the last row if it has no final line break.
  void finish();
  // After finish(): where the quote of a field the input ended inside stands, in bytes from the
  // start of the input; none when every quoted section was closed.
  std::optional<qint64> unclosedQuoteOffset() const { return unclosedQuote_; }
  // Where the first text after a closing quote stands (a character that is neither a comma nor
  // a line break), in bytes from the start of the input; none when every quoted section ends
  // its field.
  std::optional<qint64> textAfterQuoteOffset() const { return textAfterQuote_; }

  // Reads the device to its end in chunks. False when reading failed (the device's
  // errorString() says why); the rows read until then have been handed over.
  bool readAll(QIODevice& device);

 private:
  struct FieldSpan {
    qsizetype start;
    qsizetype end;
    bool hadQuote;
  };

  void scan(bool atEnd);
  void endField(qsizetype end);
  void endRow();
  void discardConsumed();
  // Throws RowTooLongError when the row running up to end (a buffer position) is over the bound.
  void checkRowLength(qsizetype end) const;
  // Bytes of the line break at i: 0 for none, -1 when the buffer ends before it is known.
  int lineBreakLength(const char* data, qsizetype i, qsizetype size, bool atEnd) const;

  RowHandler onRow_;
  Options options_;
  QByteArray buffer_;
  qsizetype position_ = 0;  // next byte to look at
  qsizetype rowStart_ = 0;  // first byte still needed
  qsizetype fieldStart_ = 0;
  bool hadQuote_ = false;
  bool inQuotes_ = false;
  bool skipLineFeed_ = false;  // the last row ended with CR; a LF right after belongs to it
  bool quoteClosed_ = false;   // the byte before position_ closed a quoted section
  qint64 discarded_ = 0;       // bytes dropped from the front of the buffer
  qint64 quoteOpened_ = 0;     // where the last quoted section opened, from the start of the input
  std::optional<qint64> unclosedQuote_;
  std::optional<qint64> textAfterQuote_;
  std::vector<FieldSpan> fields_;
  QByteArray unquoted_;
  std::vector<qsizetype> offsets_;
  std::vector<QByteArrayView> views_;
};

}  // namespace pellworth
