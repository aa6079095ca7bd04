/*
 * Turns the two picker sections into text, back again and into a localised label; reading a text
 * compares it with rawValue of each listed case, so both directions share one spelling.
 */
#include "SmartCollections/FilterDomain.h"

#include "Localization.h"

namespace pellworth {

namespace DomainGroups {

QString rawValue(DomainGroup group) {
  // Whatever is not myCollection becomes "catalog", so a further group needs its own branch here.
  return group == DomainGroup::myCollection ? QStringLiteral("myCollection") : QStringLiteral("catalog");
}

std::optional<DomainGroup> fromRawValue(const QString& raw) {
  for (DomainGroup group : allCases()) {
    if (rawValue(group) == raw) return group;
  }
  return std::nullopt;
}

const QList<DomainGroup>& allCases() {
  static const QList<DomainGroup> cases{DomainGroup::myCollection, DomainGroup::catalog};
  return cases;
}

QString displayName(DomainGroup group) {
  return localized(QStringLiteral("smartCollection.domainGroup.") + rawValue(group));
}

}  // namespace DomainGroups

}  // namespace pellworth
