#pragma once

#include <QString>
#include <QStringList>

namespace pellworth {

// Joins SQL terms with one operator (" AND ", " OR ") so that the depth of the expression SQLite
// builds from them grows with the logarithm of their number: SQLite refuses an expression more
// than 1,000 levels deep, and "a OR b OR c …" is one level per term. Up to kSqlTermsPerLevel
// terms are joined as they stand; more are joined in parenthesised groups of that many, group
// by group, in the same order (so placeholders keep their order).
inline constexpr qsizetype kSqlTermsPerLevel = 16;
QString joinSqlTerms(QStringList terms, const QString& separator);

}  // namespace pellworth
