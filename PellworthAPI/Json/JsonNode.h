#pragma once

#include "Decimal.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace pellworth {

// A body that does not read as the expected record. The description names what was
// expected and where, never the values it found (a body may carry a token).
class JsonDecodingError : public std::exception {
 public:
  explicit JsonDecodingError(QString description);
  const QString& localizedDescription() const { return description_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString description_;
  QByteArray utf8_;
};

// How the keys of a parsed document are matched against the names a record declares.
enum class JsonKeyCoding {
  asWritten,
  // word_word becomes wordWord before matching (leading and trailing underscores stay).
  convertFromSnakeCase,
};

// One value of a parsed JSON document, with the path that led to it. Numbers keep the
// digits they were written with, so money never passes through a binary double, and
// integers are range-checked instead of wrapping. Every accessor throws
// JsonDecodingError on a missing key or a value of another type.
class JsonNode {
 public:
  // Parses a UTF-8 document whose top level is an object or an array.
  static JsonNode parse(const QByteArray& utf8, JsonKeyCoding coding = JsonKeyCoding::asWritten);

  bool isNull() const { return value_.isNull() || value_.isUndefined(); }
  bool isObject() const { return value_.isObject(); }
  bool isArray() const { return value_.isArray(); }

  QString string() const;
  bool boolean() const;
  qint64 integer() const;
  double number() const;
  Decimal decimal() const;
  // The number as written in the document ("12.10", "-3e2").
  QString numberText() const;

  // Object members: at() requires the key; find() gives nothing for a missing key or null.
  JsonNode at(const QString& key) const;
  std::optional<JsonNode> find(const QString& key) const;
  // Array elements (an object or scalar here is a type mismatch).
  QList<JsonNode> elements() const;

  // The member read by `read` (a member function or a record's fromJson), or nothing for
  // a missing key or null.
  template <typename F>
  auto optional(const QString& key, F&& read) const
      -> std::optional<std::decay_t<std::invoke_result_t<F, const JsonNode&>>> {
    const std::optional<JsonNode> node = find(key);
    if (!node) return std::nullopt;
    return std::invoke(std::forward<F>(read), *node);
  }
  std::optional<QString> optionalString(const QString& key) const;
  std::optional<bool> optionalBoolean(const QString& key) const;
  std::optional<qint64> optionalInteger(const QString& key) const;
  std::optional<Decimal> optionalDecimal(const QString& key) const;

  template <typename F>
  auto map(F&& decodeElement) const -> QList<decltype(decodeElement(std::declval<const JsonNode&>()))> {
    QList<decltype(decodeElement(std::declval<const JsonNode&>()))> out;
    for (const JsonNode& element : elements()) out.append(decodeElement(element));
    return out;
  }

  const QString& path() const { return path_; }

 private:
  JsonNode(QJsonValue value, QString path) : value_(std::move(value)), path_(std::move(path)) {}
  [[noreturn]] void typeMismatch(const char* expected) const;

  QJsonValue value_;
  QString path_;
};

// Decoding a record from a parsed document: a record type provides
// `static T fromJson(const JsonNode&)`; texts and lists decode element by element.
template <typename T>
struct JsonDecode {
  static T decode(const JsonNode& node) { return T::fromJson(node); }
};
template <>
struct JsonDecode<QString> {
  static QString decode(const JsonNode& node) { return node.string(); }
};
template <typename T>
struct JsonDecode<QList<T>> {
  static QList<T> decode(const JsonNode& node) { return node.map(&JsonDecode<T>::decode); }
};

// Key conversion from snake case: price_detail → priceDetail, _a_b_ → _aB_, word → word.
QString convertFromSnakeCase(const QString& key);

}  // namespace pellworth
