#include "CSV/CSVReader.h"

#include <QIODevice>

namespace pellworth {

namespace {

constexpr qint64 chunkSize = 1 << 20;

// Drops a double quote at the start, turns each doubled quote into one and drops every
// other lone quote.
void appendUnquoted(QByteArray& out, QByteArrayView raw) {
  qsizetype i = raw.startsWith('"') ? 1 : 0;
  while (i < raw.size()) {
    const char c = raw[i];
    if (c != '"') {
      out.append(c);
      ++i;
    } else if (i + 1 < raw.size() && raw[i + 1] == '"') {
      out.append('"');
      i += 2;
    } else {
      ++i;
    }
  }
}

}  // namespace

CSVReader::CSVReader(RowHandler onRow) : onRow_(std::move(onRow)) {}

void CSVReader::append(QByteArrayView bytes) {
  discardConsumed();
  buffer_.append(bytes.data(), bytes.size());
  scan(false);
}

void CSVReader::finish() {
  scan(true);
  // The last field runs to the end unless the text ended right after a line break.
  if (fieldStart_ < buffer_.size() || !fields_.empty()) {
    endField(buffer_.size());
    endRow();
  }
  buffer_.clear();
  position_ = rowStart_ = fieldStart_ = 0;
  skipLineFeed_ = false;
}

bool CSVReader::readAll(QIODevice& device) {
  QByteArray chunk(chunkSize, Qt::Uninitialized);
  for (;;) {
    const qint64 read = device.read(chunk.data(), chunkSize);
    if (read < 0) return false;
    if (read == 0) {
      if (device.atEnd() || !device.waitForReadyRead(-1)) break;
      continue;
    }
    append(QByteArrayView(chunk.constData(), read));
  }
  finish();
  return true;
}

void CSVReader::scan(bool atEnd) {
  const char* data = buffer_.constData();
  const qsizetype size = buffer_.size();
  qsizetype i = position_;
  if (skipLineFeed_ && i < size) {
    skipLineFeed_ = false;
    if (data[i] == '\n') fieldStart_ = rowStart_ = ++i;
  }
  while (i < size) {
    const char c = data[i];
    if (inQuotes_) {
      if (c != '"') {
        ++i;
        continue;
      }
      // Whether this quote is doubled depends on the next byte.
      if (i + 1 >= size && !atEnd) break;
      if (i + 1 < size && data[i + 1] == '"') {
        i += 2;
      } else {
        inQuotes_ = false;
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"':
        hadQuote_ = inQuotes_ = true;
        ++i;
        break;
      case ',':
        endField(i);
        fieldStart_ = ++i;
        break;
      case '\n':
      case '\r':
        endField(i);
        endRow();
        ++i;
        if (c == '\r') {
          if (i < size) {
            if (data[i] == '\n') ++i;
          } else {
            skipLineFeed_ = true;
          }
        }
        fieldStart_ = rowStart_ = i;
        break;
      default: ++i;
    }
  }
  position_ = i;
}

void CSVReader::endField(qsizetype end) {
  fields_.push_back({fieldStart_, end, hadQuote_});
  hadQuote_ = inQuotes_ = false;
}

void CSVReader::endRow() {
  // Resolve quoted fields into one scratch buffer first, so its views stay put.
  unquoted_.clear();
  std::vector<qsizetype>& offsets = offsets_;
  offsets.clear();
  for (const FieldSpan& field : fields_) {
    offsets.push_back(unquoted_.size());
    if (field.hadQuote)
      appendUnquoted(unquoted_, QByteArrayView(buffer_.constData() + field.start, field.end - field.start));
  }
  views_.clear();
  for (size_t f = 0; f < fields_.size(); ++f) {
    const FieldSpan& field = fields_[f];
    if (field.hadQuote) {
      const qsizetype end = f + 1 < fields_.size() ? offsets[f + 1] : unquoted_.size();
      views_.emplace_back(unquoted_.constData() + offsets[f], end - offsets[f]);
    } else {
      views_.emplace_back(buffer_.constData() + field.start, field.end - field.start);
    }
  }
  fields_.clear();
  onRow_(CSVRow(views_));
}

void CSVReader::discardConsumed() {
  // Keep the buffer from growing: drop the rows already handed over once they are the
  // larger part of it.
  if (rowStart_ == 0 || rowStart_ < buffer_.size() / 2) return;
  buffer_.remove(0, rowStart_);
  for (FieldSpan& field : fields_) {
    field.start -= rowStart_;
    field.end -= rowStart_;
  }
  position_ -= rowStart_;
  fieldStart_ -= rowStart_;
  rowStart_ = 0;
}

}  // namespace pellworth
