#pragma once

// Row readers and the generic query runners of RebrickableCatalog; private to
// the catalog's own sources.

#include "Services/Rebrickable/CatalogConnectionPool.h"
#include "Services/Rebrickable/CatalogStatement.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace pellworth {

// A year or piece count below zero means nothing; it reads as the 0 of a missing value.
inline int nonNegative(int value) { return std::max(value, 0); }

inline RebrickableCatalog::CatalogSetResult readSetRow(const CatalogStatement& row) {
  return {row.text(0),        row.text(1), nonNegative(row.integer(2)), row.integer(3), nonNegative(row.integer(4)),
          row.optionalText(5)};
}

inline RebrickableCatalog::CatalogMinifigResult readMinifigRow(const CatalogStatement& row) {
  return {row.text(0), row.text(1), nonNegative(row.integer(2)), row.optionalText(3)};
}

inline RebrickableCatalog::CatalogColorResult readColorRow(const CatalogStatement& row) {
  return {row.integer(0), row.text(1), row.text(2), row.boolean(3)};
}

// Part images are stored relative to the image server's base address.
inline std::optional<QString> partImageURL(const std::optional<QString>& stored) {
  if (!stored || stored->startsWith(QLatin1String("http"))) return stored;
  return RebrickableCatalog::partImagesBase() + *stored;
}

// Values bound to one statement at most, well below SQLite's limit of variables.
constexpr qsizetype kNumbersPerStatement = 900;

inline QString placeholders(qsizetype count) {
  QStringList marks;
  marks.fill(QStringLiteral("?"), count);
  return marks.join(QLatin1Char(','));
}

// The words of a search text, split at white space.
inline QStringList whitespaceWords(const QString& text) {
  QStringList words;
  QString word;
  for (QChar c : text) {
    if (c.isSpace()) {
      if (!word.isEmpty()) words.append(word);
      word.clear();
    } else {
      word.append(c);
    }
  }
  if (!word.isEmpty()) words.append(word);
  return words;
}

// An ORDER BY clause for a search's rows and its bound values. One word that holds a digit is a
// number: the row whose key is `exactKey` first (case ignored), then keys that start with the
// word, shorter first. Other words: names that start with them, then shorter names.
struct SearchOrder {
  QString sql;
  QVariantList values;
};

inline SearchOrder searchOrder(const QStringList& words, const QString& keyColumn, const QString& nameColumn,
                               const std::function<QString(const QString&)>& exactKey) {
  const bool isNumber = words.size() == 1 &&
                        std::any_of(words.first().cbegin(), words.first().cend(), [](QChar c) { return c.isDigit(); });
  if (isNumber) {
    const QString number = words.first().toLower();
    return {
        QStringLiteral("\nORDER BY lower(%1) = ? DESC, instr(lower(%1), ?) = 1 DESC, length(%1), %1").arg(keyColumn),
        {exactKey(number).toLower(), number}};
  }
  return {QStringLiteral("\nORDER BY instr(lower(%1), ?) = 1 DESC, length(%1), %1, %2").arg(nameColumn, keyColumn),
          {words.join(QLatin1Char(' ')).toLower()}};
}

template <typename T>
QVariantList variantList(const QList<T>& values) {
  QVariantList list;
  list.reserve(values.size());
  for (const T& value : values) list.append(QVariant::fromValue(value));
  return list;
}

// What a query does when its statement cannot be prepared or a step fails:
// answer with the rows it has (none when it could not be prepared), or throw
// SQLiteConnection::SQLiteError where an empty answer would read as "nothing
// matches".
enum class OnFailure { keepRows, raise };

// Runs `sql` on `connection` and maps each row.
template <typename Row, typename Map>
QList<Row> rowsOn(SQLiteConnection* connection, const QString& sql, const QVariantList& values, Map map,
                  OnFailure onFailure = OnFailure::keepRows) {
  QList<Row> rows;
  CatalogStatement stmt(connection, sql);
  if (stmt.isValid()) {
    stmt.bind(values);
    while (stmt.step()) rows.append(map(stmt));
  }
  if (onFailure == OnFailure::raise) stmt.throwIfFailed();
  return rows;
}

template <typename Row, typename Map>
QList<Row> RebrickableCatalog::queryRows(const QString& sql, const QVariantList& values, Map map) const {
  CatalogConnectionPool::Lease lease = pool_->acquire();
  return rowsOn<Row>(lease.handle(), sql, values, map);
}

template <typename Row, typename Map>
std::optional<Row> RebrickableCatalog::queryFirst(const QString& sql, const QVariantList& values, Map map) const {
  CatalogConnectionPool::Lease lease = pool_->acquire();
  CatalogStatement stmt(lease.handle(), sql);
  if (!stmt.isValid()) return std::nullopt;
  stmt.bind(values);
  if (!stmt.step()) return std::nullopt;
  return map(stmt);
}

}  // namespace pellworth
