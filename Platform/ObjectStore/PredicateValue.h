#pragma once

#include <QString>
#include <QVariant>

namespace pellworth {

// Brings a value given to a predicate into its normal kind: nil (invalid), bool, qint64, double,
// QString, QDateTime (UTC), QUuid, QByteArray, Decimal, ObjectID or a QVariantList of these. Throws
// ObjectStoreError (InvalidPredicate) for any other kind, a non-finite number or an invalid date.
QVariant normalizedPredicateValue(const QVariant& value);

// The canonical format text of a normalised value.
QString predicateValueFormat(const QVariant& value);

// The quoted text form used in format text, with backslash escapes.
QString quotedPredicateText(const QString& text);

}  // namespace pellworth
