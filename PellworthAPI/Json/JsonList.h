#pragma once

#include "Json/JsonNode.h"
#include "Json/JsonWriter.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace pellworth {

// A list of records as a JSON array: each record writes itself with
// `void writeJson(JsonWriter&) const` and reads itself with `static T fromJson(const JsonNode&)`.
template <typename T>
QByteArray encodeJsonList(const QList<T>& records) {
  JsonWriter writer;
  writer.beginArray();
  for (const T& record : records) record.writeJson(writer);
  writer.endArray();
  return writer.bytes();
}

// Nothing when the text is not JSON or any record lacks a required field or has one of
// another type: the list reads as a whole or not at all.
template <typename T>
std::optional<QList<T>> decodeJsonList(const QByteArray& json) {
  try {
    return JsonDecode<QList<T>>::decode(JsonNode::parse(json));
  } catch (const JsonDecodingError&) {
    return std::nullopt;
  }
}

}  // namespace pellworth
