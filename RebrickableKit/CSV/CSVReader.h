#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <span>
#include <vector>

class QIODevice;

namespace pellworth {

// One row's fields as bytes: quotes already resolved, not yet decoded. The views are
// valid only during the call that receives them.
using CSVRow = std::span<const QByteArrayView>;

// Splits comma-separated bytes into rows, a chunk at a time, so a table of any size is
// walked in bounded memory. Rows include the header line; the caller drops it.
//
// Only comma, double quote, LF and CR are special. A double quote outside quotes opens a
// quoted section wherever it stands in the field; inside one, a doubled quote is a literal
// quote and a lone one closes it. CR, LF and CR LF each end a row. A final line break
// makes no empty row; text ending inside quotes ends the last field.
class CSVReader {
 public:
  using RowHandler = std::function<void(CSVRow)>;

  explicit CSVReader(RowHandler onRow);

  // Adds bytes and hands over every row they complete.
  void append(QByteArrayView bytes);
  // The input has ended: hands over the last row if it has no final line break.
  void finish();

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

  RowHandler onRow_;
  QByteArray buffer_;
  qsizetype position_ = 0;  // next byte to look at
  qsizetype rowStart_ = 0;  // first byte still needed
  qsizetype fieldStart_ = 0;
  bool hadQuote_ = false;
  bool inQuotes_ = false;
  bool skipLineFeed_ = false;  // the last row ended with CR; a LF right after belongs to it
  std::vector<FieldSpan> fields_;
  QByteArray unquoted_;
  std::vector<qsizetype> offsets_;
  std::vector<QByteArrayView> views_;
};

}  // namespace pellworth
