/*
 * Translates part relation types to and from their one-letter codes and display names through one
 * constant table, which is searched when a code is read and indexed by the enum value when a code
 * or name is written.
 */
#include "Records/CatalogRecords.h"

#include <array>

namespace pellworth {

namespace {

struct RelationInfo {
  PartRelationType type;
  QLatin1StringView code;
  QLatin1StringView displayName;
};

// The order must follow PartRelationType, because the enum value is the index: pattern is 4, so
// entry 4 must hold "T".
constexpr std::array<RelationInfo, 6> kRelations{{
    {PartRelationType::print, QLatin1StringView("P"), QLatin1StringView("Print")},
    {PartRelationType::pair, QLatin1StringView("R"), QLatin1StringView("Pair")},
    {PartRelationType::subPart, QLatin1StringView("B"), QLatin1StringView("Sub-Part")},
    {PartRelationType::mold, QLatin1StringView("M"), QLatin1StringView("Mold")},
    {PartRelationType::pattern, QLatin1StringView("T"), QLatin1StringView("Pattern")},
    {PartRelationType::alternate, QLatin1StringView("A"), QLatin1StringView("Alternate")},
}};

}  // namespace

// The sizes are compared too, so "PR" matches neither "P" nor "R".
std::optional<PartRelationType> partRelationType(QByteArrayView utf8Code) {
  for (const RelationInfo& info : kRelations) {
    if (utf8Code == QByteArrayView(info.code.data(), info.code.size())) return info.type;
  }
  return std::nullopt;
}

QLatin1StringView partRelationCode(PartRelationType type) { return kRelations[size_t(type)].code; }

QString partRelationDisplayName(PartRelationType type) { return kRelations[size_t(type)].displayName; }

}  // namespace pellworth
