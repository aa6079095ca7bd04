/*
 * Turns the stored texts of a saved rule set into usable values and back, and builds new rule sets
 * from imported ones. The rules are kept as one JSON text that is decoded at each call, so a
 * caller that needs them repeatedly should hold on to the list.
 */
#include "Model/SmartCollection.h"

#include "ObjectStore/ManagedObjectContext.h"
#include "SmartCollections/FilterDomainRegistry.h"

namespace pellworth {

QList<FilterCondition> SmartCollection::conditions() const {
  return FilterCondition::decodeStoredList(conditionsJSON()).value_or(QList<FilterCondition>());
}

bool SmartCollection::hasUnreadableConditions() const {
  return !FilterCondition::decodeStoredList(conditionsJSON()).has_value();
}

void SmartCollection::setConditions(const QList<FilterCondition>& conditions) {
  setConditionsJSON(QString::fromUtf8(FilterCondition::encodeList(conditions)));
}

QString SmartCollection::iconName() const {
  if (const auto stored = icon()) return *stored;
  // A domain that is not registered gives a null pointer here, and the general icon below applies.
  if (const auto* found = FilterDomainRegistry::domain(domain().value_or(QStringLiteral("myCollection"))))
    return found->icon();
  return QStringLiteral("folder.badge.gearshape");
}

std::shared_ptr<SmartCollection> SmartCollection::makeFromTransfer(
    const SmartCollectionCodec::CollectionTransfer& transfer, ManagedObjectContext& context, qint16 sortOrder) {
  auto collection = context.insert<SmartCollection>();
  // The id is not taken from the transfer, so importing the same one twice gives two separate
  // collections.
  collection->setId(QUuid::createUuid());
  collection->setName(transfer.name);
  collection->setDomain(transfer.domain);
  collection->setIcon(transfer.icon);
  collection->setMatchAll(transfer.matchAll);
  collection->setConditions(transfer.conditions);
  collection->setDisplayMode(transfer.displayMode);
  collection->setSortColumn(transfer.sortColumn);
  collection->setSortAscending(transfer.sortAscending);
  collection->setSortOrder(sortOrder);
  // One reading of the clock serves both dates, so they start out equal.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  collection->setDateCreated(now);
  collection->setDateModified(now);
  return collection;
}

}  // namespace pellworth
