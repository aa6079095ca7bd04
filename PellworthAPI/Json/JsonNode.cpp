/*
 * Parses JSON into nodes that can be read as text, numbers, booleans, objects and lists. parse
 * runs tagNumbers over the bytes, hands the result to QJsonDocument and, if asked, renames the
 * keys. From then on a number is a string with a marker and a tag in front, so string and
 * numberText look at those two characters before they return anything. integer and decimal use
 * splitNumber to work on the written digits. Each child node extends its parent's path, which the
 * error messages report.
 */
#include "Json/JsonNode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace pellworth {

// QJsonDocument is the one JSON parser, but it keeps numbers as doubles. Before parsing,
// every number token is rewritten as a string that carries the token's text behind a
// marker, so the digits survive. A real string that happens to begin with the marker
// character gets a second marker, so the two can never be confused.
namespace {

constexpr char16_t kMarker = u'\u0001';
constexpr char16_t kNumberTag = u'N';
constexpr char16_t kStringTag = u'S';
const QByteArray kEscapedMarker = QByteArrayLiteral("\\u0001");

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(QByteArrayView token) {
  qsizetype i = 0;
  const qsizetype n = token.size();
  const auto digits = [&] {
    const qsizetype start = i;
    while (i < n && isDigit(token[i])) ++i;
    return i > start;
  };
  if (i < n && token[i] == '-') ++i;
  if (i < n && token[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < n && token[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < n && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return false;
  }
  // The steps above only move over what the grammar allows, so 01 stops after the zero and 1-2
  // after the one; neither reaches the end and both are rejected.
  return i == n;
}

bool followedByColon(const QByteArray& in, qsizetype i) {
  while (i < in.size() && isSpace(in[i])) ++i;
  return i < in.size() && in[i] == ':';
}

// Gives nothing when a number token is malformed or stands where a key belongs; every
// other syntax error is left for QJsonDocument to report.
std::optional<QByteArray> tagNumbers(const QByteArray& in) {
  QByteArray out;
  out.reserve(in.size() + in.size() / 4);
  qsizetype i = 0;
  const qsizetype n = in.size();
  while (i < n) {
    const char c = in[i];
    if (c == '"') {
      // An escaped character is stepped over in one move so that an escaped quote does not end the
      // string. If the closing quote is missing, the rest is copied as it is for QJsonDocument to
      // report.
      qsizetype end = i + 1;
      while (end < n && in[end] != '"') end += in[end] == '\\' ? 2 : 1;
      if (end >= n) {
        out.append(in.mid(i));
        break;
      }
      const QByteArray content = in.mid(i + 1, end - i - 1);
      // Keys are copied without a tag because members are looked up by their plain names.
      const bool isKey = followedByColon(in, end + 1);
      out.append('"');
      const bool startsWithMarker =
          content.startsWith('\x01') || content.left(kEscapedMarker.size()).toLower() == kEscapedMarker;
      if (!isKey && startsWithMarker) {
        out.append(kEscapedMarker).append('S');
      }
      out.append(content).append('"');
      i = end + 1;
    } else if (c == '-' || isDigit(c)) {
      qsizetype end = i;
      while (end < n && (isDigit(in[end]) || in[end] == '-' || in[end] == '+' || in[end] == '.' || in[end] == 'e' ||
                         in[end] == 'E')) {
        ++end;
      }
      const QByteArray token = in.mid(i, end - i);
      // A number before a colon, as in {1:2}, must fail here: once quoted it would pass as a valid
      // key.
      if (!isJsonNumber(token) || followedByColon(in, end)) return std::nullopt;
      out.append('"').append(kEscapedMarker).append('N').append(token).append('"');
      i = end;
    } else {
      out.append(c);
      ++i;
    }
  }
  return out;
}

// Rebuilds the tree recursively with its object keys converted. If two keys of one object convert
// to the same name, the later insert replaces the earlier.
QJsonValue convertKeys(const QJsonValue& value) {
  if (value.isObject()) {
    QJsonObject converted;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      converted.insert(convertFromSnakeCase(it.key()), convertKeys(it.value()));
    }
    return converted;
  }
  if (value.isArray()) {
    QJsonArray converted;
    for (const QJsonValue& element : value.toArray()) converted.append(convertKeys(element));
    return converted;
  }
  return value;
}

QString describePath(const QString& path) { return path.isEmpty() ? QStringLiteral("the top level") : path; }

QString childPath(const QString& path, const QString& key) { return path.isEmpty() ? key : path + '.' + key; }

// A number token split into sign, significant digits and a power of ten.
struct NumberParts {
  bool negative = false;
  QString digits;  // no leading zeros; empty for zero
  qint64 exponent = 0;
};

// Works on the digits as text: 12.50e1 gives the digits 1250 and the exponent 1 - 2 = -1, and
// dropping the last zero leaves 125 and 0. Zero in any spelling ends with no digits, whatever its
// exponent. The text must already fit the JSON grammar.
NumberParts splitNumber(const QString& text) {
  NumberParts parts;
  qsizetype i = 0;
  if (text.startsWith('-')) {
    parts.negative = true;
    i = 1;
  }
  QString digits;
  qint64 fractionLength = 0;
  bool inFraction = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      inFraction = true;
      continue;
    }
    digits.append(text[i]);
    if (inFraction) ++fractionLength;
  }
  qint64 exponent = 0;
  if (i < text.size()) {
    // A runaway exponent is capped well beyond any representable value.
    const QString written = text.mid(i + 1);
    bool ok = false;
    exponent = written.toLongLong(&ok);
    if (!ok) exponent = written.startsWith('-') ? -1'000'000 : 1'000'000;
    exponent = std::clamp<qint64>(exponent, -1'000'000, 1'000'000);
  }
  qsizetype firstNonZero = 0;
  while (firstNonZero < digits.size() && digits[firstNonZero] == '0') ++firstNonZero;
  parts.digits = digits.mid(firstNonZero);
  parts.exponent = exponent - fractionLength;
  while (parts.digits.endsWith('0')) {
    parts.digits.chop(1);
    ++parts.exponent;
  }
  return parts;
}

// Plain decimal text (no exponent) of at most a few dozen digits, or nothing.
std::optional<QString> plainDecimalText(const NumberParts& parts) {
  if (parts.digits.isEmpty()) return QStringLiteral("0");
  // The limit is tested before zeros are added, so 1e1000000 is refused without building a million
  // of them.
  constexpr qint64 kLongest = 60;
  const qint64 length = parts.digits.size();
  QString text;
  // With the digits 125, exponent 2 gives 12500, -1 gives 12.5 and -5 gives 0.00125, with 5 - 3 =
  // 2 zeros after the point.
  if (parts.exponent >= 0) {
    if (length + parts.exponent > kLongest) return std::nullopt;
    text = parts.digits + QString(parts.exponent, '0');
  } else if (-parts.exponent < length) {
    text = parts.digits.left(length + parts.exponent) + '.' + parts.digits.mid(length + parts.exponent);
  } else {
    if (-parts.exponent > kLongest) return std::nullopt;
    text = QStringLiteral("0.") + QString(-parts.exponent - length, '0') + parts.digits;
  }
  return parts.negative ? '-' + text : text;
}

}  // namespace

// utf8_ is made from the member because the parameter has been moved from by then, so description_
// must stay declared first. Keeping the bytes lets what() return a pointer that lives as long as
// the exception.
JsonDecodingError::JsonDecodingError(QString description)
    : description_(std::move(description)), utf8_(description_.toUtf8()) {}

// Outer underscores are cut off, the inner words joined and the outer ones put back. Later words
// are lower-cased after their first letter, so base_URL becomes baseUrl. A key of a single word
// comes back untouched, so priceDetail keeps its capital.
QString convertFromSnakeCase(const QString& key) {
  qsizetype first = 0;
  while (first < key.size() && key[first] == '_') ++first;
  if (first == key.size()) return key;
  qsizetype last = key.size() - 1;
  while (key[last] == '_') --last;
  const QStringList words = key.mid(first, last - first + 1).split('_', Qt::SkipEmptyParts);
  if (words.size() == 1) return key;
  QString joined = words.first();
  for (qsizetype w = 1; w < words.size(); ++w) {
    joined += words[w].left(1).toUpper() + words[w].mid(1).toLower();
  }
  return key.left(first) + joined + key.mid(last + 1);
}

JsonNode JsonNode::parse(const QByteArray& utf8, JsonKeyCoding coding) {
  const std::optional<QByteArray> tagged = tagNumbers(utf8);
  if (!tagged) {
    throw JsonDecodingError(
        QStringLiteral("The data couldn't be read because it isn't in the correct format: malformed number."));
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(*tagged, &error);
  if (document.isNull()) {
    throw JsonDecodingError(
        QStringLiteral("The data couldn't be read because it isn't in the correct format: %1 at offset %2.")
            .arg(error.errorString(), QString::number(error.offset)));
  }
  QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
  if (coding == JsonKeyCoding::convertFromSnakeCase) root = convertKeys(root);
  return JsonNode(root, QString());
}

void JsonNode::typeMismatch(const char* expected) const {
  if (isNull()) {
    throw JsonDecodingError(
        QStringLiteral("The data couldn't be read because it is missing: expected %1 at %2 but found null.")
            .arg(QLatin1String(expected), describePath(path_)));
  }
  throw JsonDecodingError(
      QStringLiteral("The data couldn't be read because it isn't in the correct format: expected %1 at %2.")
          .arg(QLatin1String(expected), describePath(path_)));
}

QString JsonNode::string() const {
  if (!value_.isString()) typeMismatch("text");
  const QString text = value_.toString();
  // A string from tagNumbers that starts with the marker has a tag next. S is removed with its
  // marker to give back the original text; N means a number, which is not text.
  if (!text.startsWith(QChar(kMarker))) return text;
  if (text.size() >= 2 && text[1] == QChar(kStringTag)) return text.mid(2);
  typeMismatch("text");
}

QString JsonNode::numberText() const {
  const QString text = value_.isString() ? value_.toString() : QString();
  if (text.size() < 2 || text[0] != QChar(kMarker) || text[1] != QChar(kNumberTag)) typeMismatch("a number");
  return text.mid(2);
}

bool JsonNode::boolean() const {
  if (!value_.isBool()) typeMismatch("true or false");
  return value_.toBool();
}

qint64 JsonNode::integer() const {
  const NumberParts parts = splitNumber(numberText());
  // Zero must leave first: 0.0 has no digits but an exponent of -1, which the next test would
  // reject.
  if (parts.digits.isEmpty()) return 0;
  // This is 19, the length of the largest qint64. Longer values are refused before padding, 1.20e2
  // becomes 12 and one zero, 1.5 fails on its exponent of -1, and toLongLong catches 19-digit
  // values out of range.
  constexpr qint64 kMaxDigits = std::numeric_limits<qint64>::digits10 + 1;
  if (parts.exponent < 0 || parts.digits.size() + parts.exponent > kMaxDigits) typeMismatch("a 64-bit integer");
  const QString digits = parts.digits + QString(parts.exponent, '0');
  bool ok = false;
  const qint64 value = (parts.negative ? '-' + digits : digits).toLongLong(&ok);
  if (!ok) typeMismatch("a 64-bit integer");
  return value;
}

double JsonNode::number() const {
  bool ok = false;
  const double value = numberText().toDouble(&ok);
  if (!ok || !std::isfinite(value)) typeMismatch("a finite number");
  return value;
}

Decimal JsonNode::decimal() const {
  // The exact route comes first. 1e400 is too long for plain text, so it falls through to number,
  // which throws because no finite double holds it.
  if (const std::optional<QString> plain = plainDecimalText(splitNumber(numberText()))) {
    if (const std::optional<Decimal> exact = Decimal::fromString(*plain)) return *exact;
  }
  // Beyond the digits a Decimal holds: the nearest value is the best there is.
  return Decimal::fromDouble(number());
}

JsonNode JsonNode::at(const QString& key) const {
  if (!value_.isObject()) typeMismatch("an object");
  // The object needs a name of its own because the iterator points into it; a temporary would be
  // gone by the time the iterator is used.
  const QJsonObject object = value_.toObject();
  const auto it = object.constFind(key);
  if (it == object.constEnd()) {
    throw JsonDecodingError(
        QStringLiteral("The data couldn't be read because it is missing: no value for key \"%1\" at %2.")
            .arg(key, describePath(path_)));
  }
  // A null member still gives a node, and reading it reports the null with its path; find treats
  // null as absent instead.
  return JsonNode(it.value(), childPath(path_, key));
}

std::optional<JsonNode> JsonNode::find(const QString& key) const {
  if (!value_.isObject()) typeMismatch("an object");
  const QJsonObject object = value_.toObject();
  const auto it = object.constFind(key);
  if (it == object.constEnd() || it.value().isNull()) return std::nullopt;
  return JsonNode(it.value(), childPath(path_, key));
}

QList<JsonNode> JsonNode::elements() const {
  if (!value_.isArray()) typeMismatch("a list");
  const QJsonArray array = value_.toArray();
  QList<JsonNode> out;
  out.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    // Both places are filled in one call, so a percent sign in the path is left alone. Paths grow
    // to forms such as items[0].price.
    out.append(JsonNode(array.at(i), QStringLiteral("%1[%2]").arg(path_, QString::number(i))));
  }
  return out;
}

// These pass an accessor to optional: a missing key or null gives nothing, but a value of the
// wrong type still throws.
std::optional<QString> JsonNode::optionalString(const QString& key) const { return optional(key, &JsonNode::string); }

std::optional<bool> JsonNode::optionalBoolean(const QString& key) const { return optional(key, &JsonNode::boolean); }

std::optional<qint64> JsonNode::optionalInteger(const QString& key) const { return optional(key, &JsonNode::integer); }

std::optional<Decimal> JsonNode::optionalDecimal(const QString& key) const { return optional(key, &JsonNode::decimal); }

}  // namespace pellworth
