#pragma once

#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterDomain.h"

#include "ObjectStore/Predicate.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace pellworth {

// A part number with an optional colour id; text form "3001" or "3001:5".
struct PartReference {
  QString partNum;
  std::optional<qint64> colorID;

  QString text() const;
  bool operator==(const PartReference&) const = default;
};

// Turns a domain's rules into something that can be evaluated. Rules on one field are
// alternatives (OR), rules on different fields must all hold (AND); the collection's match
// flag is not read. Rules that cannot be translated are left out.
namespace FilterQueryEngine {

// A WHERE clause with "?" placeholders and the values to bind, in placeholder order: each a
// QString, a qint64 or a double. No rule value is ever written into the clause text.
struct SQLQuery {
  QString whereClause;
  QVariantList params;
};

// Colour-group raw value → catalog colour ids (empty for a text that names no group).
using ColorGroupResolver = std::function<QList<qint64>(const QString& colorGroupRawValue)>;
// Rule text → part reference (the catalog resolves element numbers with it).
using PartRefResolver = std::function<std::optional<PartReference>(const QString& text)>;

// Rules of a catalog domain as the WHERE clause of a query behind the domain's FROM text.
// When a set is non-empty and a rule names inMyCollection (onMyWishlist), the caller loads the
// same numbers into the temporary table "_owned_sets" ("_wishlist_sets") before running it.
SQLQuery buildSQL(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                  const QSet<QString>& ownedSetNumbers, const QSet<QString>& wishlistSetNumbers,
                  const ColorGroupResolver& colorGroupResolver = {}, const PartRefResolver& partRefResolver = {});

// What a minifigure rule of a collection domain asks the catalog: the sets holding the figure.
struct InventoryFilterRequest {
  FilterFieldID fieldID;
  QString identifier;
  QStringList colorGroupRawValues;
};

// Part reference text ("3001" or "3001:5") → figure numbers of the minifigures holding it.
using FigNumsForPart = std::function<QStringList(const QString& partReference)>;
// Minifigure rule → catalog set numbers holding that figure.
using SetNumbersForInventory = std::function<QStringList(const InventoryFilterRequest& request)>;

// Rules of a collection domain as a store predicate over the domain's entity, joined with the
// domain's base predicates. Rules whose catalog look-up is missing or answers nothing match
// nothing. Predicates that depend on the present instant (retired, days ago) fix it now.
Predicate buildPredicate(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                         const FigNumsForPart& figNumsForPart = {}, const ColorGroupResolver& colorGroupResolver = {},
                         const SetNumbersForInventory& setNumbersForInventory = {},
                         const PartRefResolver& partRefResolver = {});

// "3001" → (3001, none); "3001:5" → (3001, 5); "3001:x" → (3001, none). None when the text
// has no non-empty piece (":" alone, or the empty text).
std::optional<PartReference> parsePartRef(const QString& text);

// The resolver's answer when it has one, otherwise parsePartRef of the text.
std::optional<PartReference> resolvePartRef(const QString& text, const PartRefResolver& resolver = {});

// The instant `days` calendar days before `now` (same time of day); none when the count cannot
// be negated or the result is not a representable date.
std::optional<QDateTime> daysAgoCutoff(qint64 days, const QDateTime& now);

// `text` with "\", "%" and "_" escaped by a backslash, for LIKE … ESCAPE '\'.
QString likeEscaped(const QString& text);
// The same, wrapped in "%".
QString likeContainsPattern(const QString& text);

}  // namespace FilterQueryEngine
}  // namespace pellworth
