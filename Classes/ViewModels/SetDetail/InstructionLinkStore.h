#pragma once

#include "ObjectStore/ObjectID.h"
#include "Services/LegoInstructionsService.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

class CatalogSet;
class ManagedObjectContext;

// The booklet links of a catalog set kept in the collection store, so an owned copy's page asks
// the instructions service once per set: one row per booklet, or one row with the address
// "none" when the service listed none.
namespace InstructionLinkStore {

inline const QString kNoneMarker = QStringLiteral("none");
constexpr int kFirstYearWithBooklets = 2016;

// Whether the set is from 2016 on, has a number and no stored row yet (the marker included).
bool needsLookup(const CatalogSet& set);

struct StoreOutcome {
  bool stored = false;
  QString error;  // the save's error; empty otherwise
};

// Stores an answer for the catalog set: nothing for a failed lookup (`answer` none, so it is
// tried again), nothing when rows arrived meanwhile (another page stored them), rows or the
// marker otherwise. A failed save takes the new rows out again and gives its error.
StoreOutcome store(ManagedObjectContext& context, const ObjectID& catalogSetID,
                   const std::optional<QList<LegoInstructionsService::Instruction>>& answer);

}  // namespace InstructionLinkStore
}  // namespace pellworth
