/*
 * Compares texts by code point after NFC, so e plus a combining acute accent equals the single
 * letter é.
 */
#include "Model/CanonicalText.h"

#include <QList>

#include <algorithm>

namespace pellworth {

int compareCanonically(const QString& a, const QString& b) {
  // UCS-4 rather than UTF-16, whose surrogates would place U+1F600 before U+FF5E.
  const auto scalarsA = a.normalized(QString::NormalizationForm_C).toUcs4();
  const auto scalarsB = b.normalized(QString::NormalizationForm_C).toUcs4();
  const bool less =
      std::lexicographical_compare(scalarsA.cbegin(), scalarsA.cend(), scalarsB.cbegin(), scalarsB.cend());
  if (less) return -1;
  return scalarsA == scalarsB ? 0 : 1;
}

}  // namespace pellworth
