#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace pellworth {

// The compact one-line text of a list of part counts: tokens such as "2x3001/4",
// "!fig-000001>973pr1/15" or "3023", separated by single spaces. Pure; any thread.
namespace PartsListCodec {

struct Entry {
  QString partNum;
  std::optional<int> colorID;
  std::optional<QString> figNum;
  int quantity = 1;
  bool isMissing = false;

  bool operator==(const Entry&) const = default;
};

// A hash of a part number or key for the tables looked up once per token: much cheaper than
// QString's for these short texts.
struct TextHash {
  size_t operator()(QStringView text) const {
    return std::hash<std::u16string_view>()(std::u16string_view(text.utf16(), size_t(text.size())));
  }
};

// Part key → the colours the part occurs in. Where a key has exactly one colour, the text
// leaves that colour out and reading fills it back in.
using ColorContext = std::unordered_map<QString, QSet<int>, TextHash>;

// "<figNum>:<partNum>" for a minifigure's part, else the part number.
QString partKey(const Entry& entry);
// "<figNum>:<partNum>:<colorID>", absent parts empty; texts compare by code point.
QString sortKey(const Entry& entry);

ColorContext buildColorContext(const QList<Entry>& entries);

// Entries with a quantity above 0, sorted by sortKey (stable), as tokens.
QString encode(const QList<Entry>& entries, const ColorContext* colorContext = nullptr);
// The entries of the text in its order; pieces that are no token are dropped.
QList<Entry> decode(const QString& text, const ColorContext* colorContext = nullptr);
// One token, or none when it names no part or its quantity does not fit 32 bits.
std::optional<Entry> parseToken(QStringView token, const ColorContext* colorContext = nullptr);

// A token as written, its texts viewing the text it was read from: for reading many tokens
// without a copy of each number.
struct TokenView {
  QStringView partNum;
  std::optional<int> colorID;  // only as written; no context fills it in
  std::optional<QStringView> figNum;
  int quantity = 1;
  bool isMissing = false;
};
std::optional<TokenView> parseTokenView(QStringView token);
// Each token of the text in its order, as decode reads them.
void forEachToken(QStringView text, const std::function<void(const TokenView&)>& visit);
// The same for a reader that stores the counts: a count written before the "x" that is not 1
// to 2,147,483,647 ("0x", "-3x", "2147483648x") and a colour written as a number below -1 or
// beyond 32 bits ("/-4") make the piece no token instead of being read as part of the number
// or as no colour (-1 is the catalog's unknown colour). Each piece that gives no token goes to
// `refused`.
void forEachStorableToken(QStringView text, const std::function<void(const TokenView&)>& visit,
                          const std::function<void(QStringView piece)>& refused);

}  // namespace PartsListCodec

}  // namespace pellworth
