#pragma once

#include "Decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pellworth {

// Writes compact JSON with object keys in the order given and numbers with exactly the
// digits of their Decimal. (QJsonObject sorts its keys and holds numbers as doubles, so
// it can do neither.) The caller writes a well-formed sequence; nothing is checked.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(const QString& name);
  JsonWriter& string(const QString& text);
  JsonWriter& decimal(const Decimal& value);
  JsonWriter& integer(qint64 value);
  JsonWriter& boolean(bool value);

  const QByteArray& bytes() const { return out_; }

 private:
  void beforeValue();
  void appendQuoted(const QString& text);

  QByteArray out_;
  QList<bool> firstInContainer_;
  bool afterKey_ = false;
};

}  // namespace pellworth
