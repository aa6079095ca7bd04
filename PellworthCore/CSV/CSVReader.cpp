#include "CSV/CSVReader.h"

#include <QIODevice>

namespace pellworth {

namespace {

constexpr qint64 kChunkSize = 1 << 20;

// Resolves the quotes of one field the way the scanner read them: outside quotes a quote opens
// a quoted section (only the first one, when quotes open only at the field's start); inside, a
// doubled quote is one quote and a lone one closes the section.
void appendUnquoted(QByteArray& out, QByteArrayView raw, bool onlyAtStart) {
  bool inQuotes = false;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (onlyAtStart && !inQuotes && i > 0) {
      out.append(raw.sliced(i));
      return;
    }
    if (c != '"') {
      out.append(c);
    } else if (!inQuotes) {
      inQuotes = true;
    } else if (i + 1 < raw.size() && raw[i + 1] == '"') {
      out.append('"');
      ++i;
    } else {
      inQuotes = false;
    }
  }
}

}  // namespace

CSVReader::CSVReader(RowHandler onRow, Options options) : onRow_(std::move(onRow)), options_(options) {}

void CSVReader::append(QByteArrayView bytes) {
  discardConsumed();
  buffer_.append(bytes.data(), bytes.size());
  scan(false);
}

void CSVReader::finish() {
  scan(true);
  unclosedQuote_ = inQuotes_ ? std::optional<qint64>(quoteOpened_) : std::nullopt;
  // The last field runs to the end unless the text ended right after a line break.
  if (fieldStart_ < buffer_.size() || !fields_.empty()) {
    endField(buffer_.size());
    endRow();
  }
  buffer_.clear();
  position_ = rowStart_ = fieldStart_ = 0;
  discarded_ = 0;
  skipLineFeed_ = quoteClosed_ = false;
}

bool CSVReader::readAll(QIODevice& device) {
  QByteArray chunk(kChunkSize, Qt::Uninitialized);
  for (;;) {
    const qint64 read = device.read(chunk.data(), kChunkSize);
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
        quoteClosed_ = true;
        ++i;
      }
      continue;
    }
    if (quoteClosed_) {
      const int breakLength = c == ',' ? 1 : lineBreakLength(data, i, size, atEnd);
      if (breakLength < 0) break;
      quoteClosed_ = false;
      if (breakLength == 0 && !textAfterQuote_) textAfterQuote_ = discarded_ + i;
    }
    if (c == '"' && (!options_.quotesOnlyAtFieldStart || i == fieldStart_)) {
      hadQuote_ = inQuotes_ = true;
      quoteOpened_ = discarded_ + i;
      ++i;
    } else if (c == '"') {
      ++i;
    } else if (c == ',') {
      endField(i);
      fieldStart_ = ++i;
    } else if (c != '\n' && c != '\r' && !options_.unicodeLineBreaks) {
      ++i;
    } else {
      const int breakLength = lineBreakLength(data, i, size, atEnd);
      if (breakLength < 0) break;
      if (breakLength == 0) {
        ++i;
        continue;
      }
      checkRowLength(i);
      endField(i);
      endRow();
      i += breakLength;
      if (c == '\r') {
        if (i < size) {
          if (data[i] == '\n') ++i;
        } else {
          skipLineFeed_ = true;
        }
      }
      fieldStart_ = rowStart_ = i;
    }
  }
  position_ = i;
  checkRowLength(size);
}

void CSVReader::checkRowLength(qsizetype end) const {
  if (options_.maxRowBytes > 0 && end - rowStart_ > options_.maxRowBytes) throw RowTooLongError(options_.maxRowBytes);
}

int CSVReader::lineBreakLength(const char* data, qsizetype i, qsizetype size, bool atEnd) const {
  const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(data[at]); };
  switch (byte(i)) {
    case '\n':
    case '\r': return 1;
    case '\v':
    case '\f': return options_.unicodeLineBreaks ? 1 : 0;
    case 0xC2:  // U+0085 is C2 85
      if (!options_.unicodeLineBreaks) return 0;
      if (i + 1 >= size) return atEnd ? 0 : -1;
      return byte(i + 1) == 0x85 ? 2 : 0;
    case 0xE2:  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9
      if (!options_.unicodeLineBreaks) return 0;
      if (i + 2 >= size) return atEnd ? 0 : -1;
      return byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9) ? 3 : 0;
    default: return 0;
  }
}

void CSVReader::endField(qsizetype end) {
  fields_.push_back({fieldStart_, end, hadQuote_});
  hadQuote_ = inQuotes_ = false;
}

void CSVReader::endRow() {
  if (options_.skipBlankRows && fields_.size() == 1 && !fields_[0].hadQuote && fields_[0].start == fields_[0].end) {
    fields_.clear();
    return;
  }
  // Resolve quoted fields into one scratch buffer first, so its views stay put.
  unquoted_.clear();
  std::vector<qsizetype>& offsets = offsets_;
  offsets.clear();
  for (const FieldSpan& field : fields_) {
    offsets.push_back(unquoted_.size());
    if (field.hadQuote)
      appendUnquoted(unquoted_, QByteArrayView(buffer_.constData() + field.start, field.end - field.start),
                     options_.quotesOnlyAtFieldStart);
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
  discarded_ += rowStart_;
  for (FieldSpan& field : fields_) {
    field.start -= rowStart_;
    field.end -= rowStart_;
  }
  position_ -= rowStart_;
  fieldStart_ -= rowStart_;
  rowStart_ = 0;
}

}  // namespace pellworth
