/*
 * Pins down the registry of filter domains and the fields each domain offers. The six domains fall
 * into two groups: the collection group is evaluated in the object store through key paths and
 * base predicates, the catalog group in SQLite through a FROM clause and columns. The tests go
 * from registry order and lookup to per-domain data sources, then field order, then rules that
 * hold across all fields. Labels are compared through the localization keys, so wording may change
 * freely.
 */
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/FilterDomains.h"

#include "Localization.h"
#include "QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace pellworth {
namespace {

using F = FilterFieldID;

// Keeps the order of the list, so comparisons with it also check the order in which domains are
// offered.
QStringList ids(const QList<const FilterDomain*>& domains) {
  QStringList list;
  for (const FilterDomain* domain : domains) list.append(domain->id());
  return list;
}

// Uses raw values, so a renamed raw value fails the order test just as a moved field does.
QStringList fieldIDs(const FilterDomain& domain) {
  QStringList list;
  for (const FilterField& field : domain.fields()) list.append(FilterFieldIDs::rawValue(field.id));
  return list;
}

// Returns a reference into the given list, so the list must outlive it. Callers keep the result of
// fields() in a named local for that reason; passing the temporary directly would leave the
// reference dangling.
const FilterField& fieldOf(const QList<FilterField>& fields, F id) {
  for (const FilterField& field : fields) {
    if (field.id == id) return field;
  }
  // Throwing makes the calling test fail at once, where a reference to some default field would
  // hide the missing one.
  throw std::runtime_error("no such field");
}

TEST(FilterDomainRegistry, ListsSixDomainsAndFindsThemByExactId) {
  EXPECT_EQ(ids(FilterDomainRegistry::allDomains()),
            QStringList({"myCollection", "myMinifigures", "myParts", "allSets", "allMinifigures", "allParts"}));
  // Asserted rather than expected, since the next line dereferences the pointer. Lookup
  // distinguishes case and gives null for an unknown or empty id.
  ASSERT_NE(FilterDomainRegistry::domain("allSets"), nullptr);
  EXPECT_EQ(FilterDomainRegistry::domain("allSets")->id(), "allSets");
  EXPECT_EQ(FilterDomainRegistry::domain("AllSets"), nullptr);
  EXPECT_EQ(FilterDomainRegistry::domain(""), nullptr);

  const auto sections = FilterDomainRegistry::groupedDomains();
  // The indexing below needs both sections, so a wrong count ends the test here.
  ASSERT_EQ(sections.size(), 2);
  EXPECT_EQ(sections[0].group, DomainGroup::myCollection);
  EXPECT_EQ(ids(sections[0].domains), QStringList({"myCollection", "myMinifigures", "myParts"}));
  EXPECT_EQ(sections[1].group, DomainGroup::catalog);
  EXPECT_EQ(ids(sections[1].domains), QStringList({"allSets", "allMinifigures", "allParts"}));
}

TEST(DomainGroup, RawValuesAndLabels) {
  EXPECT_EQ(DomainGroups::fromRawValue("catalog"), DomainGroup::catalog);
  EXPECT_EQ(DomainGroups::fromRawValue("myCollection"), DomainGroup::myCollection);
  EXPECT_FALSE(DomainGroups::fromRawValue("Catalog"));
  EXPECT_EQ(DomainGroups::displayName(DomainGroup::catalog), localized("smartCollection.domainGroup.catalog"));
  // The comparison above would also hold if both sides returned the bare key; this one shows that
  // a translation exists.
  EXPECT_NE(DomainGroups::displayName(DomainGroup::catalog), "smartCollection.domainGroup.catalog");
}

TEST(FilterDomains, WhereEachDomainIsEvaluated) {
  for (const FilterDomain* domain : FilterDomainRegistry::allDomains()) {
    // The group decides everything in this loop: a catalog domain has the SQLite kind, a FROM
    // clause and no base predicates, a collection domain the reverse of all three.
    const bool catalog = domain->group() == DomainGroup::catalog;
    EXPECT_EQ(domain->dataSource().kind == FilterDataSource::Kind::sqlite, catalog);
    EXPECT_EQ(domain->baseSQLFrom().has_value(), catalog) << domain->id().toStdString();
    EXPECT_EQ(domain->basePredicates().isEmpty(), catalog) << domain->id().toStdString();
    // The label key is built from the domain id, so changing an id also needs a new localization
    // entry.
    EXPECT_EQ(domain->displayName(), localized("smartCollection.domain." + domain->id()));
    EXPECT_FALSE(domain->displayName().startsWith("smartCollection."));
  }
  EXPECT_EQ(MyCollectionDomain().dataSource(), FilterDataSource::coreData("BrickSet"));
  EXPECT_EQ(MyMinifiguresDomain().dataSource(), FilterDataSource::coreData("MinifigCollectionItem"));
  EXPECT_EQ(MyPartsDomain().dataSource(), FilterDataSource::coreData("PartInventoryEntry"));
  EXPECT_EQ(MyMinifiguresDomain().basePredicates(), QStringList({"isTrashed == NO", "isWishlisted == NO"}));
  EXPECT_EQ(MyPartsDomain().basePredicates(), QStringList({"quantityOwned > 0"}));
  // The aliases given here are what column expressions refer to, so renaming one means changing
  // the fields' sqlColumn values too.
  EXPECT_EQ(AllSetsDomain().baseSQLFrom(), "sets s LEFT JOIN themes t ON s.theme_id = t.id");
  const QString partsFrom = *AllPartsDomain().baseSQLFrom();
  EXPECT_EQ(partsFrom.count('\n'), 4);
  EXPECT_TRUE(partsFrom.startsWith("inventory_parts ip\n"));
  EXPECT_TRUE(partsFrom.endsWith("pc.id"));
}

TEST(FilterDomains, FieldsInDisplayOrder) {
  EXPECT_EQ(fieldIDs(MyCollectionDomain()),
            QStringList({"year", "theme", "pieceCount", "setNumber", "isFavorite", "isDisposed", "dateAdded",
                         "acquisitionType", "overallCondition", "builtStatus", "stickerStatus", "completeness",
                         "pricePaid", "retired", "partsTracked", "containsPart", "containsPartName", "containsMinifig",
                         "containsMinifigName"}));
  EXPECT_EQ(fieldIDs(MyMinifiguresDomain()), QStringList({"name", "figNum", "isFavorite", "dateAdded", "sourceType",
                                                          "overallCondition", "containsPart"}));
  EXPECT_EQ(fieldIDs(MyPartsDomain()), QStringList({"partNumber", "colorName", "categoryName", "quantityOwned"}));
  EXPECT_EQ(fieldIDs(AllSetsDomain()),
            QStringList({"year", "theme", "pieceCount", "setNumber", "name", "inMyCollection", "onMyWishlist",
                         "containsPart", "containsPartName", "containsMinifig", "containsMinifigName"}));
  EXPECT_EQ(fieldIDs(AllMinifiguresDomain()), QStringList({"name", "figNum", "numParts", "containsPart"}));
  EXPECT_EQ(fieldIDs(AllPartsDomain()), QStringList({"partNum", "name", "category", "color"}));
}

TEST(FilterDomains, EveryFieldIsWellFormed) {
  for (const FilterDomain* domain : FilterDomainRegistry::allDomains()) {
    const bool catalog = domain->group() == DomainGroup::catalog;
    // Starts afresh for each domain: a field id may recur across domains but not within one.
    QSet<F> seen;
    for (const FilterField& field : domain->fields()) {
      const std::string where = domain->id().toStdString() + "." + FilterFieldIDs::rawValue(field.id).toStdString();
      EXPECT_FALSE(seen.contains(field.id)) << where << " twice";
      seen.insert(field.id);
      EXPECT_FALSE(field.displayName.startsWith("smartCollection.")) << where << " has no label";
      EXPECT_FALSE(field.operators.isEmpty()) << where;
      // Forbids the wrong kind of binding without demanding the right one, because a field may
      // have neither, as containsPart in MyMinifiguresDomain does.
      EXPECT_FALSE(catalog ? field.keyPath.has_value() : field.sqlColumn.has_value()) << where;
      const bool inventory = field.valueType.kind == FilterValueType::Kind::inventoryFilter;
      // Hidden from the field picker exactly when the value is an inventory filter; containsPart
      // on owned minifigures takes a plain string and therefore stays visible.
      EXPECT_EQ(field.hiddenFromFieldPicker, inventory) << where;
      EXPECT_EQ(field.isTheme, field.id == F::theme) << where;
      EXPECT_EQ(field.specialHandler.has_value(), field.id == F::retired) << where;
    }
    EXPECT_FALSE(seen.contains(F::isWishlisted));
  }
}

TEST(FilterDomains, FieldsThatDifferBetweenDomains) {
  // These lists are held in locals because fieldOf hands out references into them.
  const auto minifigures = MyMinifiguresDomain().fields();
  const FilterField& localPart = fieldOf(minifigures, F::containsPart);
  EXPECT_FALSE(localPart.keyPath);
  EXPECT_FALSE(localPart.sqlColumn);
  EXPECT_EQ(localPart.valueType.kind, FilterValueType::Kind::string);
  const auto catalogFigures = AllMinifiguresDomain().fields();
  const FilterField& catalogPart = fieldOf(catalogFigures, F::containsPart);
  // The column names the figure rather than a part.
  EXPECT_EQ(catalogPart.sqlColumn, "m.fig_num");

  const auto sets = AllSetsDomain().fields();
  EXPECT_EQ(fieldOf(sets, F::pieceCount).operators.size(), 7);
  const FilterField& numParts = fieldOf(catalogFigures, F::numParts);
  EXPECT_EQ(numParts.displayName, fieldOf(sets, F::pieceCount).displayName);
  EXPECT_FALSE(numParts.operators.contains(FilterOperator::inRange));

  const auto owned = MyCollectionDomain().fields();
  const FilterField& condition = fieldOf(owned, F::overallCondition);
  EXPECT_EQ(condition.valueType, FilterValueType::enumPicker(FilterPickerOption::conditions()));
  EXPECT_EQ(condition.keyPath, "overallCondition");
  EXPECT_EQ(fieldOf(owned, F::retired).specialHandler, FilterField::SpecialFieldHandler::retired);
}

}  // namespace
}  // namespace pellworth
