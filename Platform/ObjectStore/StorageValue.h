#pragma once

#include "ObjectStore/ObjectModel.h"

#include <QVariant>

#include <optional>

namespace pellworth {

// How attribute values sit in SQLite: booleans and integers as integers, dates as integer
// milliseconds since 1970 UTC, UUIDs as lower-case text without braces, decimals as their exact
// decimal text (compared with the "decimal" collation), binary data as blobs, absent as NULL.

// An object's value (the accessor kind) to its stored form.
QVariant toStorage(const QVariant& value, AttributeType type);
// A stored value back to the accessor kind: QString, QDateTime (UTC), Decimal, QUuid, QByteArray,
// int, bool; an invalid QVariant for NULL (scalars read NULL as 0).
QVariant fromStorage(const QVariant& stored, AttributeType type);

// A normalised predicate constant compared with an attribute of `type`, in stored form; nullopt
// when the kinds do not go together (a date compared with a text attribute).
std::optional<QVariant> constantToStorage(const QVariant& constant, AttributeType type);

// A normalised predicate constant in the form an object's value of `type` has, for comparisons
// in memory; nullopt as above.
std::optional<QVariant> constantToValue(const QVariant& constant, AttributeType type);

QString attributeTypeName(AttributeType type);

}  // namespace pellworth
