/*
 * Works out what a sidebar selection means for the set list: catalog sets or owned copies, the
 * stored smart collection behind it, and the subtitle and part number drawn from that collection's
 * rules. Stored attributes are read through domainOf and rulesOf, which supply a fallback for
 * missing values. Nothing is kept between calls, so a caller that needs the current state asks
 * again.
 */
#include "Views/Sets/SetListSelection.h"

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/SmartCollectionTitleGenerator.h"
#include "ViewModels/Shell/ShellStore.h"

namespace pellworth::SetListSelection {

namespace {

// The fallback applies to a missing domain only; a stored id is looked up as it is, and callers
// have to handle a null result.
const FilterDomain* domainOf(const ManagedObject& collection) {
  return FilterDomainRegistry::domain(
      ShellStore::text(collection, QStringLiteral("domain")).value_or(QStringLiteral("myCollection")));
}

// Conditions that yield no decoded list become an empty one, so callers see a collection without
// rules rather than an error.
QList<FilterCondition> rulesOf(const ManagedObject& collection) {
  return FilterCondition::decodeStoredList(ShellStore::text(collection, QStringLiteral("conditionsJSON")))
      .value_or(QList<FilterCondition>{});
}

}  // namespace

bool isCatalogSelection(const std::optional<SidebarItem>& item, ManagedObjectContext* context) {
  if (!item) return false;
  // Catalog items are settled without touching the store; only a smart collection needs its stored
  // domain.
  if (item->isCatalogItem()) return true;
  if (!item->is(SidebarItem::Kind::smartCollection)) return false;
  const ObjectPtr collection = currentSmartCollection(item, context);
  const FilterDomain* domain = collection ? domainOf(*collection) : nullptr;
  return domain && domain->id() == QLatin1String("allSets");
}

ObjectPtr currentSmartCollection(const std::optional<SidebarItem>& item, ManagedObjectContext* context) {
  if (!item || !item->is(SidebarItem::Kind::smartCollection) || context == nullptr) return nullptr;
  return ShellStore::smartCollection(*context, item->smartCollectionID());
}

QString catalogTableIdentity(const std::optional<SidebarItem>& item) {
  if (item && item->is(SidebarItem::Kind::catalogTheme))
    return QStringLiteral("theme-") + QString::number(item->catalogID());
  if (item && item->is(SidebarItem::Kind::smartCollection))
    return item->smartCollectionID().toString(QUuid::WithoutBraces).toUpper();
  return QStringLiteral("catalog");
}

QString smartCollectionSubtitle(const ObjectPtr& collection, const std::shared_ptr<RebrickableCatalog>& catalog) {
  const FilterDomain* domain = collection ? domainOf(*collection) : nullptr;
  if (domain == nullptr) return {};
  const QList<FilterCondition> rules = rulesOf(*collection);
  if (rules.isEmpty()) return {};
  // The lookup holds its own reference to the catalog. With no catalog, or a part it does not
  // find, it returns no name and leaves the wording to the generator.
  return SmartCollectionTitleGenerator::title(rules, domain->fields(),
                                              [catalog](const QString& partNumber) -> std::optional<QString> {
                                                if (!catalog) return std::nullopt;
                                                const auto part = catalog->part(partNumber);
                                                return part ? std::optional<QString>(part->name) : std::nullopt;
                                              });
}

std::optional<QString> containsPartNumber(const ObjectPtr& collection) {
  if (!collection) return std::nullopt;
  for (const FilterCondition& rule : rulesOf(*collection)) {
    if (rule.fieldID != FilterFieldID::containsPart) continue;
    const QString* text = rule.value.asString();
    // The first rule of this kind decides, even when its text is missing or empty; a second one is
    // not consulted.
    return text && !text->isEmpty() ? std::optional<QString>(*text) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pellworth::SetListSelection
