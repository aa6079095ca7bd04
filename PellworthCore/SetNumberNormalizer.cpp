/*
 * Converts set numbers between catalog, base and screen form by looking at the dash alone; whether
 * the rest is a number is not checked.
 */
#include "SetNumberNormalizer.h"

namespace pellworth {

QString SetNumberNormalizer::normalize(QStringView setNumber) {
  const QStringView trimmed = setNumber.trimmed();
  if (trimmed.contains(u'-')) return trimmed.toString();
  // Blank input has no dash either and comes out as "-1".
  return trimmed.toString() + QStringLiteral("-1");
}

QString SetNumberNormalizer::baseNumber(QStringView setNumber) {
  const QStringView trimmed = setNumber.trimmed();
  const qsizetype dash = trimmed.indexOf(u'-');
  return (dash < 0 ? trimmed : trimmed.left(dash)).toString();
}

QString SetNumberNormalizer::displayNumber(QStringView setNumber) {
  const QStringView trimmed = setNumber.trimmed();
  return (trimmed.endsWith(u"-1") ? trimmed.chopped(2) : trimmed).toString();
}

}  // namespace pellworth
