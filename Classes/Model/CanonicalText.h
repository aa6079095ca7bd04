#pragma once

#include <QString>

namespace pellworth {

// Text comparison of the entity helpers: on the canonical (NFC) forms, canonically equivalent
// texts are equal and others order by their Unicode scalar values, case-sensitively and without
// locale rules. Returns <0, 0 or >0.
int compareCanonically(const QString& a, const QString& b);
inline bool equalsCanonically(const QString& a, const QString& b) { return compareCanonically(a, b) == 0; }

}  // namespace pellworth
