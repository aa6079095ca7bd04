#include "Records/CatalogRecords.h"

#include <array>

namespace pellworth {

namespace {

struct RelationInfo {
  PartRelationship::RelationType type;
  QLatin1StringView code;
  QLatin1StringView displayName;
};

constexpr std::array<RelationInfo, 6> relations{{
    {PartRelationship::RelationType::print, QLatin1StringView("P"), QLatin1StringView("Print")},
    {PartRelationship::RelationType::pair, QLatin1StringView("R"), QLatin1StringView("Pair")},
    {PartRelationship::RelationType::subPart, QLatin1StringView("B"), QLatin1StringView("Sub-Part")},
    {PartRelationship::RelationType::mold, QLatin1StringView("M"), QLatin1StringView("Mold")},
    {PartRelationship::RelationType::pattern, QLatin1StringView("T"), QLatin1StringView("Pattern")},
    {PartRelationship::RelationType::alternate, QLatin1StringView("A"), QLatin1StringView("Alternate")},
}};

const RelationInfo& infoFor(PartRelationship::RelationType type) {
  return relations[size_t(type)];
}

}  // namespace

std::optional<PartRelationship::RelationType> PartRelationship::relationType(QStringView rawValue) {
  for (const RelationInfo& info : relations) {
    if (rawValue == info.code) return info.type;
  }
  return std::nullopt;
}

QString PartRelationship::rawValue(RelationType type) {
  return infoFor(type).code;
}

QString PartRelationship::displayName(RelationType type) {
  return infoFor(type).displayName;
}

}  // namespace pellworth
