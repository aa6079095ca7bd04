#pragma once

#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/Predicate.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/SmartCollectionCodec.h"

#include <QDateTime>
#include <QUuid>

namespace pellworth {

class ManagedObjectContext;

// A saved rule set shown in the sidebar.
class SmartCollection : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("SmartCollection"); }

  PELLWORTH_ATTRIBUTE(std::optional<QUuid>, id, setId)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, name, setName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, icon, setIcon)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, domain, setDomain)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, conditionsJSON, setConditionsJSON)
  PELLWORTH_ATTRIBUTE(bool, matchAll, setMatchAll)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, displayMode, setDisplayMode)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, sortColumn, setSortColumn)
  PELLWORTH_ATTRIBUTE(bool, sortAscending, setSortAscending)
  PELLWORTH_ATTRIBUTE(qint16, sortOrder, setSortOrder)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateCreated, setDateCreated)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateModified, setDateModified)

  // The stored rules; absent or unreadable rules read as none.
  QList<FilterCondition> conditions() const;
  // Rules are stored but cannot be read (damaged or from an unknown version): not the same as
  // no rules, which conditions() cannot tell apart.
  bool hasUnreadableConditions() const;
  void setConditions(const QList<FilterCondition>& conditions);
  // The icon when one is stored (even an empty one), else the domain's icon (domain
  // "myCollection" when none is stored), else "folder.badge.gearshape".
  QString iconName() const;

  // A new collection in `context` from an imported one, with a new id, the current time as
  // creation and change date, and `sortOrder`. The caller saves.
  static std::shared_ptr<SmartCollection> makeFromTransfer(const SmartCollectionCodec::CollectionTransfer& transfer,
                                                           ManagedObjectContext& context, qint16 sortOrder);
};

}  // namespace pellworth
