/*
 * Supplies the six built-in domains, three on the collection store and three on the catalog
 * database. Constructors hand fixed constants to BuiltInFilterDomain, while fields() builds its
 * list afresh from shared operator lists and small helpers. keyed and column start from field and
 * add the place where the value is found; theme, unknownBelowOne and hidden take a finished field,
 * set one flag and return it, so they can be nested. In catalog domains the column prefixes are
 * table aliases from baseSQLFrom, so the two must change together.
 */
#include "SmartCollections/FilterDomains.h"

#include "Localization.h"

namespace pellworth {

namespace {
using F = FilterFieldID;
using O = FilterOperator;
using K = FilterValueType::Kind;

// These lists are filled during static initialisation, so fields() must not run from another
// source file's static initialiser, where they could still be empty.
const QList<O> kEquals{O::equals};
const QList<O> kThemeOps{O::equals, O::notEquals};
const QList<O> kTextOps{O::equals, O::notEquals, O::contains, O::notContains};
const QList<O> kShortTextOps{O::equals, O::notEquals, O::contains};
// Unlike kIntegerOps, this offers neither notEquals nor inRange.
const QList<O> kCountOps{O::equals, O::greaterThan, O::lessThan, O::greaterOrEqual, O::lessOrEqual};
const QList<O> kIntegerOps{O::equals,         O::notEquals,   O::greaterThan, O::lessThan,
                           O::greaterOrEqual, O::lessOrEqual, O::inRange};
const QList<O> kDateOps{O::greaterThan, O::lessThan, O::withinLast, O::beforeLast};
// Pickers and prices can also be tested for being empty; the other lists here offer no such test.
const QList<O> kPickerOps{O::equals, O::notEquals, O::isNil, O::isNotNil};
const QList<O> kPriceOps{O::equals,      O::greaterThan, O::lessThan, O::greaterOrEqual,
                         O::lessOrEqual, O::inRange,     O::isNil,    O::isNotNil};

// Common start of the other builders, with no key path, column or flag set. The label key is
// separate from the identifier because the two can differ: overallCondition is labelled by
// "condition", giving smartCollection.field.condition.
FilterField field(F id, const char* labelKey, const FilterValueType& type, const QList<O>& ops) {
  // The values are positional and must follow the member order of FilterField. Swapping neighbours
  // of one type, such as keyPath and sqlColumn, would still compile.
  return FilterField{id,           localized(QStringLiteral("smartCollection.field.") + labelKey),
                     type,         ops,
                     std::nullopt, std::nullopt,
                     false,        std::nullopt,
                     false,        false};
}

// For collection domains: the path starts at the object of the domain's entity, and sqlColumn
// stays empty.
FilterField keyed(F id, const char* labelKey, const FilterValueType& type, const QList<O>& ops, const char* keyPath) {
  FilterField result = field(id, labelKey, type, ops);
  result.keyPath = QString::fromLatin1(keyPath);
  return result;
}

// Catalog counterpart of keyed: the column is written with its table alias, and keyPath stays
// empty.
FilterField column(F id, const char* labelKey, const FilterValueType& type, const QList<O>& ops,
                   const char* sqlColumn) {
  FilterField result = field(id, labelKey, type, ops);
  result.sqlColumn = QString::fromLatin1(sqlColumn);
  return result;
}

FilterField theme(FilterField field) {
  field.isTheme = true;
  return field;
}

// Meant for numbers where 0 stands for missing. Without the flag, a set with year 0 would count as
// a number below 1990 in a rule such as year < 1990.
FilterField unknownBelowOne(FilterField field) {
  field.unknownBelowOne = true;
  return field;
}

// The field stays in the list from fields(), so FilterDomainRegistry::fieldName still finds its
// label for a rule that uses it.
FilterField hidden(FilterField field) {
  field.hiddenFromFieldPicker = true;
  return field;
}

FilterValueType of(K kind) { return FilterValueType::of(kind); }
FilterValueType picker(const QList<FilterPickerOption>& options) { return FilterValueType::enumPicker(options); }
}  // namespace

// The id doubles as the tail of the label key. The name is localised here, once per object, and
// the registry keeps its objects, so it stays as first looked up, whereas field labels are looked
// up at each fields() call.
BuiltInFilterDomain::BuiltInFilterDomain(const QString& id, const QString& icon, DomainGroup group,
                                         const FilterDataSource& dataSource, const QStringList& basePredicates)
    : id_(id),
      displayName_(localized(QStringLiteral("smartCollection.domain.") + id)),
      icon_(icon),
      group_(group),
      dataSource_(dataSource),
      basePredicates_(basePredicates) {}

// The base predicate keeps trashed copies out whatever the rules say.
MyCollectionDomain::MyCollectionDomain()
    : BuiltInFilterDomain(QStringLiteral("myCollection"), QStringLiteral("books.vertical"), DomainGroup::myCollection,
                          FilterDataSource::coreData(QStringLiteral("BrickSet")), {QStringLiteral("isTrashed == NO")}) {
}

// Paths that begin with catalogSet read the linked catalog set; the others start at the owned copy
// itself.
QList<FilterField> MyCollectionDomain::fields() const {
  // The rule's value is a boolean but the path leads to a date, so the two cannot be compared
  // directly. The special handler marks the field for separate evaluation; it is set on a local
  // because no builder takes a handler.
  FilterField retired = keyed(F::retired, "retired", of(K::boolean), kEquals, "catalogSet.dateLastAvailable");
  retired.specialHandler = FilterField::SpecialFieldHandler::retired;
  // partsTracked has no stored attribute behind it: its path counts the linked entries with
  // @count. The four hidden fields at the end carry an inventoryFilter value instead of plain
  // text.
  return {
      unknownBelowOne(keyed(F::year, "year", of(K::integer), kIntegerOps, "catalogSet.year")),
      theme(keyed(F::theme, "theme", of(K::theme), kThemeOps, "catalogSet.themeGroup")),
      unknownBelowOne(keyed(F::pieceCount, "pieceCount", of(K::integer), kIntegerOps, "catalogSet.pieceCount")),
      keyed(F::setNumber, "setNumber", of(K::string), kTextOps, "catalogSet.setNumber"),
      keyed(F::isFavorite, "isFavorite", of(K::boolean), kEquals, "isFavorite"),
      keyed(F::isDisposed, "isDisposed", of(K::boolean), kEquals, "isDisposed"),
      keyed(F::dateAdded, "dateAdded", of(K::date), kDateOps, "dateAdded"),
      keyed(F::acquisitionType, "acquisitionType", picker(FilterPickerOption::acquisitionTypes()), kPickerOps,
            "acquisitionType"),
      keyed(F::overallCondition, "condition", picker(FilterPickerOption::conditions()), kPickerOps, "overallCondition"),
      keyed(F::builtStatus, "builtStatus", picker(FilterPickerOption::builtStatuses()), kPickerOps, "builtStatus"),
      keyed(F::stickerStatus, "stickerStatus", picker(FilterPickerOption::stickerStatuses()), kPickerOps,
            "stickerStatus"),
      keyed(F::completeness, "completeness", picker(FilterPickerOption::completenessOptions()), kPickerOps,
            "completeness"),
      keyed(F::pricePaid, "pricePaid", of(K::number), kPriceOps, "pricePaid"),
      retired,
      keyed(F::partsTracked, "partsTracked", of(K::integer), kCountOps, "partInventoryEntries.@count"),
      hidden(keyed(F::containsPart, "containsPart", of(K::inventoryFilter), kEquals,
                   "catalogSet.catalogSetParts.catalogPart.partNumber")),
      hidden(keyed(F::containsPartName, "containsPartName", of(K::inventoryFilter), kEquals,
                   "catalogSet.catalogSetParts.catalogPart.name")),
      hidden(keyed(F::containsMinifig, "containsMinifig", of(K::inventoryFilter), kEquals,
                   "catalogSet.catalogSetMinifigs.catalogMinifig.figNum")),
      hidden(keyed(F::containsMinifigName, "containsMinifigName", of(K::inventoryFilter), kEquals,
                   "catalogSet.catalogSetMinifigs.catalogMinifig.name")),
  };
}

// Both predicates must hold, so a figure that is trashed or wishlisted is left out.
MyMinifiguresDomain::MyMinifiguresDomain()
    : BuiltInFilterDomain(QStringLiteral("myMinifigures"), QStringLiteral("ic.minifig"), DomainGroup::myCollection,
                          FilterDataSource::coreData(QStringLiteral("MinifigCollectionItem")),
                          {QStringLiteral("isTrashed == NO"), QStringLiteral("isWishlisted == NO")}) {}

// containsPart is made with the bare field builder, so it has no key path, column or handler; an
// evaluator can recognise it by its identifier alone.
QList<FilterField> MyMinifiguresDomain::fields() const {
  return {
      keyed(F::name, "name", of(K::string), kTextOps, "name"),
      keyed(F::figNum, "figNum", of(K::string), kShortTextOps, "figNum"),
      keyed(F::isFavorite, "isFavorite", of(K::boolean), kEquals, "isFavorite"),
      keyed(F::dateAdded, "dateAdded", of(K::date), kDateOps, "dateAdded"),
      keyed(F::sourceType, "sourceType", picker(FilterPickerOption::sourceTypes()), kPickerOps, "sourceType"),
      keyed(F::overallCondition, "condition", picker(FilterPickerOption::conditions()), kPickerOps, "overallCondition"),
      field(F::containsPart, "containsPart", of(K::string), kEquals),
  };
}

// Entries with none owned never reach the rules: quantityOwned < 3 matches entries with 1 or 2,
// but not those with 0.
MyPartsDomain::MyPartsDomain()
    : BuiltInFilterDomain(QStringLiteral("myParts"), QStringLiteral("ic.brick"), DomainGroup::myCollection,
                          FilterDataSource::coreData(QStringLiteral("PartInventoryEntry")),
                          {QStringLiteral("quantityOwned > 0")}) {}

// Part number, colour and category are read through catalogSetPart, while the quantity belongs to
// the entry itself.
QList<FilterField> MyPartsDomain::fields() const {
  return {
      keyed(F::partNumber, "partNumber", of(K::string), kShortTextOps, "catalogSetPart.catalogPart.partNumber"),
      keyed(F::colorName, "color", of(K::color), kShortTextOps, "catalogSetPart.catalogColor.name"),
      keyed(F::categoryName, "category", of(K::string), kShortTextOps, "catalogSetPart.catalogPart.categoryName"),
      keyed(F::quantityOwned, "quantity", of(K::integer), kCountOps, "quantityOwned"),
  };
}

AllSetsDomain::AllSetsDomain()
    : BuiltInFilterDomain(QStringLiteral("allSets"), QStringLiteral("books.vertical"), DomainGroup::catalog,
                          FilterDataSource::sqlite()) {}

// The membership and contents fields name s.set_num, which holds the set number and not the
// boolean or inventory value of the rule. They therefore need more than a plain comparison with
// the column.
QList<FilterField> AllSetsDomain::fields() const {
  return {
      unknownBelowOne(column(F::year, "year", of(K::integer), kIntegerOps, "s.year")),
      theme(column(F::theme, "theme", of(K::theme), kThemeOps, "t.name")),
      unknownBelowOne(column(F::pieceCount, "pieceCount", of(K::integer), kIntegerOps, "s.num_parts")),
      column(F::setNumber, "setNumber", of(K::string), kTextOps, "s.set_num"),
      column(F::name, "name", of(K::string), kTextOps, "s.name"),
      column(F::inMyCollection, "inMyCollection", of(K::boolean), kEquals, "s.set_num"),
      column(F::onMyWishlist, "onMyWishlist", of(K::boolean), kEquals, "s.set_num"),
      hidden(column(F::containsPart, "containsPart", of(K::inventoryFilter), kEquals, "s.set_num")),
      hidden(column(F::containsPartName, "containsPartName", of(K::inventoryFilter), kEquals, "s.set_num")),
      hidden(column(F::containsMinifig, "containsMinifig", of(K::inventoryFilter), kEquals, "s.set_num")),
      hidden(column(F::containsMinifigName, "containsMinifigName", of(K::inventoryFilter), kEquals, "s.set_num")),
  };
}

// The left join keeps sets without a matching theme; t.name is null for them. An inner join would
// drop such sets from every query, even one with no theme rule.
std::optional<QString> AllSetsDomain::baseSQLFrom() const {
  return QStringLiteral("sets s LEFT JOIN themes t ON s.theme_id = t.id");
}

AllMinifiguresDomain::AllMinifiguresDomain()
    : BuiltInFilterDomain(QStringLiteral("allMinifigures"), QStringLiteral("ic.minifig"), DomainGroup::catalog,
                          FilterDataSource::sqlite()) {}

// numParts borrows the pieceCount label but is not marked unknownBelowOne, so 0 counts as an
// ordinary number here. containsPart names the figure number, not a part number, as its column.
QList<FilterField> AllMinifiguresDomain::fields() const {
  return {
      column(F::name, "name", of(K::string), kTextOps, "m.name"),
      column(F::figNum, "figNum", of(K::string), kShortTextOps, "m.fig_num"),
      column(F::numParts, "pieceCount", of(K::integer), kCountOps, "m.num_parts"),
      column(F::containsPart, "containsPart", of(K::string), kEquals, "m.fig_num"),
  };
}

std::optional<QString> AllMinifiguresDomain::baseSQLFrom() const { return QStringLiteral("minifigs m"); }

AllPartsDomain::AllPartsDomain()
    : BuiltInFilterDomain(QStringLiteral("allParts"), QStringLiteral("ic.brick"), DomainGroup::catalog,
                          FilterDataSource::sqlite()) {}

// partNum, category and color are other identifiers than the partNumber, categoryName and
// colorName of MyPartsDomain, although the labels are the same. A rule made for one of the two
// domains does not find its field in the other.
QList<FilterField> AllPartsDomain::fields() const {
  return {
      column(F::partNum, "partNumber", of(K::string), kShortTextOps, "p.part_num"),
      column(F::name, "name", of(K::string), kTextOps, "p.name"),
      column(F::category, "category", of(K::string), kShortTextOps, "pc.name"),
      column(F::color, "color", of(K::color), kShortTextOps, "c.name"),
  };
}

// Each row is an inventory line, so one part can appear many times. Lines without a matching
// inventory, part or colour drop out through the inner joins; a part without a category stays,
// with pc.name null.
std::optional<QString> AllPartsDomain::baseSQLFrom() const {
  return QStringLiteral(
      "inventory_parts ip\n"
      "JOIN inventories i ON ip.inventory_id = i.id\n"
      "JOIN parts p ON ip.part_num = p.part_num\n"
      "JOIN colors c ON ip.color_id = c.id\n"
      "LEFT JOIN part_categories pc ON p.part_cat_id = pc.id");
}

}  // namespace pellworth
