/*
 * Builds compact JSON text piece by piece in one byte buffer. Values and keys alike first pass
 * through beforeValue, which alone decides on commas between them, from a stack with one flag for
 * each open container. The caller must pair each begin with its end and follow each key with one
 * value.
 */
#include "Json/JsonWriter.h"

namespace pellworth {

// In {"a":1,"b":2} the comma comes from the call for key b; the call for the value 2 only clears
// afterKey_. With no container open, nothing is added.
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!firstInContainer_.isEmpty()) {
    if (!firstInContainer_.last()) out_.append(',');
    firstInContainer_.last() = false;
  }
}

void JsonWriter::appendQuoted(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped.append('"');
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '"': escaped.append(QLatin1String("\\\"")); break;
      case '\\': escaped.append(QLatin1String("\\\\")); break;
      case '\n': escaped.append(QLatin1String("\\n")); break;
      case '\r': escaped.append(QLatin1String("\\r")); break;
      case '\t': escaped.append(QLatin1String("\\t")); break;
      default:
        if (c.unicode() < 0x20) {
          escaped.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0')));
        } else {
          escaped.append(c);
        }
    }
  }
  escaped.append('"');
  // Converted in one go at the end, because the loop sees the two halves of a surrogate pair as
  // separate characters.
  out_.append(escaped.toUtf8());
}

JsonWriter& JsonWriter::beginObject() {
  beforeValue();
  out_.append('{');
  // Pushed after beforeValue has run, since that call must mark the parent container and not the
  // new one.
  firstInContainer_.append(true);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_.append('}');
  firstInContainer_.removeLast();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  beforeValue();
  out_.append('[');
  firstInContainer_.append(true);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_.append(']');
  firstInContainer_.removeLast();
  return *this;
}

JsonWriter& JsonWriter::key(const QString& name) {
  beforeValue();
  appendQuoted(name);
  out_.append(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(const QString& text) {
  beforeValue();
  appendQuoted(text);
  return *this;
}

JsonWriter& JsonWriter::decimal(const Decimal& value) {
  beforeValue();
  out_.append(value.toString().toLatin1());
  return *this;
}

JsonWriter& JsonWriter::integer(qint64 value) {
  beforeValue();
  out_.append(QByteArray::number(value));
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  out_.append(value ? "true" : "false");
  return *this;
}

}  // namespace pellworth
