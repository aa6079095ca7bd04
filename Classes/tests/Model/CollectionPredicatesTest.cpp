/*
 * Checks which records a predicate selects, whether it is parsed from text or built from the rules
 * of a smart collection. A table of formats, arguments and expected labels is run twice, once
 * against saved records through a second context and once against unsaved ones, so a row added
 * there is tested both ways. Found records are reduced to short labels and sorted before
 * comparison, because the requests state no order. The later tests turn rules into predicates, up
 * to lists of thousands.
 */
#include "CollectionFixture.h"

#include "Model/PersistenceController.h"
#include "ObjectStore/SqlFetchCompiler.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pellworth;
using namespace pellworth::test;

namespace {

// Gives a record a readable name for comparison. The field depends on the entity: catalog sets use
// their number, lines their quantity, and entities not listed here fall through to notes, which
// holds labels such as b1 or m2. A record without notes would give an empty label, so new fixture
// records of those kinds need one.
QString label(const ManagedObject& object) {
  const QString entity = object.entity().name();
  if (entity == "CatalogSet") return object.value("setNumber").toString();
  if (entity == "SmartCollection" || entity == "CatalogPart" || entity == "CatalogColor")
    return object.value("name").toString();
  if (entity == "CatalogSetPart") return QString::number(object.value("quantity").toInt());
  return object.value("notes").toString();
}

struct Case {
  QString entity;
  QString format;
  // A function and not a fixed list, because dates and object IDs exist only once a fixture has
  // been built, and the two tests that use the table build separate ones.
  std::function<QVariantList(const CollectionFixture&)> arguments;
  // Must be in ascending text order, since the found labels are sorted before the comparison:
  // 10182-1 comes before 75192-1.
  QStringList expected;
};

QVariantList none(const CollectionFixture&) { return {}; }
// Wraps fixed values as an argument function that ignores the fixture. The values are captured by
// copy, so the function stays valid after this call returns. A list given for IN stays one
// argument and is not spread over several.
template <class... Values>
std::function<QVariantList(const CollectionFixture&)> with(Values... values) {
  return [=](const CollectionFixture&) { return QVariantList{QVariant::fromValue(values)...}; };
}
// Relations are compared by object ID, by which the background context finds the record as well.
QVariant id(const std::shared_ptr<ManagedObject>& object) { return QVariant::fromValue(object->objectID()); }

// Every predicate format the application writes, over the fixture, with the records it selects.
QList<Case> applicationPredicates() {
  // %K takes a key path and %@ a value, both from the arguments in order, so a key used twice is
  // passed twice. The [cd] mark ignores case and accents: CAFE finds Café Corner, and the year
  // 2019 in the same row adds Tree House, which gives b2 and b3. Rows that do not test isTrashed
  // can select the trashed b2.
  return {
      {"BrickSet", "isTrashed == NO", none, {"b1", "b3", "b4"}},
      {"BrickSet", "isTrashed == YES", none, {"b2"}},
      {"BrickSet", "id == %@", [](const CollectionFixture& f) { return QVariantList{f.copyId}; }, {"b1"}},
      {"BrickSet", "catalogSet.setNumber == %@", with(QString("75192-1")), {"b1"}},
      {"BrickSet", "isFavorite == YES", none, {"b1"}},
      {"BrickSet",
       "dateAdded >= %@",
       [](const CollectionFixture& f) { return QVariantList{f.now.addDays(-30)}; },
       {"b1", "b3", "b4"}},
      {"BrickSet", "acquisitionType == %@ OR acquisitionType == nil", with(QString("unknown")), {"b2", "b3"}},
      {"BrickSet", "overallCondition == nil", none, {"b2", "b4"}},
      {"BrickSet", "overallCondition == %@", with(QString("used")), {"b3"}},
      {"BrickSet", "referenceID == %@", with(QString("R1")), {"b1"}},
      {"BrickSet",
       "catalogSet.dateLastAvailable != nil AND catalogSet.dateLastAvailable < %@",
       [](const CollectionFixture& f) { return QVariantList{f.now}; },
       {"b1"}},
      {"BrickSet",
       "catalogSet.dateLastAvailable == nil OR catalogSet.dateLastAvailable >= %@",
       [](const CollectionFixture& f) { return QVariantList{f.now}; },
       {"b2", "b3", "b4"}},
      {"BrickSet", "catalogSet.cachedPriceGuides.@count == 0", none, {"b3", "b4"}},
      {"BrickSet",
       "catalogSet.cachedPriceGuides.@count > 0 AND ANY catalogSet.cachedPriceGuides.lastFetchDate < %@",
       [](const CollectionFixture& f) { return QVariantList{f.now.addDays(-7)}; },
       {"b1"}},
      {"BrickSet", "partInventoryEntries.@count > 0", none, {"b1", "b3"}},
      {"BrickSet", "%K > %@", with(QString("partInventoryEntries.@count"), qint64(1)), {"b1"}},
      {"BrickSet",
       "catalogSet.name CONTAINS[cd] %@ OR catalogSet.setNumber CONTAINS[cd] %@ OR catalogSet.year == %d",
       with(QString("CAFE"), QString("CAFE"), 2019),
       {"b2", "b3"}},
      {"BrickSet", "catalogSet.themeName == %@", with(QString("Ideas")), {"b3"}},
      {"BrickSet", "catalogSet.setNumber IN %@", with(QStringList{"75192-1", "21318-1"}), {"b1", "b3"}},
      {"BrickSet", "%K CONTAINS[cd] %@", with(QString("catalogSet.themeGroup"), QString("star wars")), {"b1"}},
      {"BrickSet",
       "NOT (%K CONTAINS[cd] %@)",
       with(QString("catalogSet.themeGroup"), QString("star wars")),
       {"b2", "b3", "b4"}},
      {"BrickSet", "%K ==[cd] %@", with(QString("acquisitionType"), QString("GIFT")), {"b1"}},
      {"BrickSet", "%K !=[cd] %@", with(QString("acquisitionType"), QString("gift")), {"b2", "b3", "b4"}},
      {"BrickSet",
       "%K >= %@ AND %K <= %@",
       with(QString("catalogSet.pieceCount"), qint64(2000), QString("catalogSet.pieceCount"), qint64(3000)),
       {"b2"}},
      {"BrickSet", "%K > %@", with(QString("pricePaid"), 500.0), {"b1"}},
      {"BrickSet", "%K == nil", with(QString("pricePaid")), {"b2", "b3", "b4"}},
      {"BrickSet", "%K != nil", with(QString("overallCondition")), {"b1", "b3"}},
      {"BrickSet", "%K == %@", with(QString("isDisposed"), false), {"b1", "b2", "b3", "b4"}},
      {"BrickSet",
       "%K >= %@ AND %K < %@",
       [](const CollectionFixture& f) {
         // A half-open window from four to two days ago: b1 is three days old and falls inside,
         // while b4 with one day, b3 with ten and b2 with sixty stay out.
         return QVariantList{"dateAdded", f.now.addDays(-4), "dateAdded", f.now.addDays(-2)};
       },
       {"b1"}},
      {"BrickSet",
       "SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == %@).@count > 0",
       with(QString("3001")),
       {"b1", "b2"}},
      {"BrickSet",
       "SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == %@ AND $p.catalogColor.colorID == "
       "%d).@count > 0",
       with(QString("3001"), 5),
       {"b1"}},
      {"BrickSet",
       "SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.name CONTAINS[cd] %@).@count > 0",
       with(QString("PLATE")),
       {"b1", "b3"}},
      {"BrickSet",
       "SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.name CONTAINS[cd] %@ AND $p.catalogColor.colorID IN "
       "%@).@count > 0",
       with(QString("plate"), QList<qint64>{5}),
       {"b3"}},
      {"BrickSet",
       "SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogPart.partNumber == %@ AND $p.catalogColor.colorID IN "
       "%@).@count > 0",
       with(QString("3001"), QList<qint64>{15, 71}),
       {"b2"}},
      {"BrickSet", "FALSEPREDICATE", none, {}},
      {"MinifigCollectionItem", "isWishlisted == NO", none, {"m1", "m2", "m4"}},
      {"MinifigCollectionItem", "isWishlisted == YES", none, {"m3"}},
      {"MinifigCollectionItem", "isWishlisted == %@", with(false), {"m1", "m2", "m4"}},
      {"MinifigCollectionItem", "figNum == %@", with(QString("sw0002")), {"m2", "m3"}},
      {"MinifigCollectionItem", "figNum IN %@", with(QStringList{"sw0001", "cty001"}), {"m1", "m4"}},
      {"MinifigCollectionItem",
       "sourceBrickSet == %@",
       [](const CollectionFixture& f) { return QVariantList{id(f.copies[0])}; },
       {"m1"}},
      {"MinifigCollectionItem", "sourceBrickSet == nil", none, {"m2", "m3", "m4"}},
      {"MinifigCollectionItem", "sourceType == %@ OR sourceType == nil", with(QString("external")), {"m2", "m3", "m4"}},
      {"MinifigCollectionItem", "isFavorite == YES", none, {"m2"}},
      {"MinifigCollectionItem",
       "isTrashed == NO AND isWishlisted == NO AND (%K == %@)",
       with(QString("isFavorite"), true),
       {"m2"}},
      {"PartInventoryEntry",
       "brickSet == %@",
       [](const CollectionFixture& f) { return QVariantList{id(f.copies[0])}; },
       {"e1", "e2"}},
      {"PartInventoryEntry", "quantityOwned > 0", none, {"e1", "e3"}},
      {"PartInventoryEntry",
       "brickSet == %@ AND catalogSetPart == %@",
       [](const CollectionFixture& f) {
         // Entries e1 and e2 both belong to b1; lines[1], the white plate, leaves e2.
         return QVariantList{id(f.copies[0]), id(f.lines[1])};
       },
       {"e2"}},
      {"PartInventoryEntry",
       "%K ==[cd] %@",
       with(QString("catalogSetPart.catalogPart.partNumber"), QString("3023")),
       {"e2", "e3"}},
      {"PartInventoryEntry",
       "%K CONTAINS[cd] %@",
       with(QString("catalogSetPart.catalogColor.name"), QString("WHI")),
       {"e2"}},
      {"PartInventoryEntry", "brickSet.catalogSet.setNumber == %@", with(QString("75192-1")), {"e1", "e2"}},
      {"CatalogSetPart",
       "catalogSet == %@ AND catalogPart == %@ AND catalogColor == %@",
       [](const CollectionFixture& f) {
         // The Falcon has a line of 10 red bricks and one of 4 white plates, so part and colour
         // pick the line labelled 4.
         return QVariantList{id(f.falcon), id(f.plate), id(f.white)};
       },
       {"4"}},
      {"CatalogPart", "partNumber == %@", with(QString("3001")), {"Brick 2 x 4"}},
      {"CatalogColor", "colorID == %d", with(15), {"White"}},
      {"CatalogSet", "setNumber == %@", with(QString("21318-1")), {"21318-1"}},
      {"CatalogSet", "brickSets.@count > 0", none, {"10182-1", "21318-1", "75192-1"}},
      {"WishlistItem", "setNumber == %@", with(QString("10182-1")), {"w1"}},
      {"SmartCollection", "id == %@", [](const CollectionFixture& f) { return QVariantList{f.collectionId}; }, {"s1"}},
  };
}

class CollectionPredicates : public testing::Test {
 protected:
  // Saves at once, so that background contexts can read the records from the store.
  CollectionPredicates() : fixture_(controller_.viewContext()) { controller_.viewContext().save(); }

  // Of the row, it reads just the entity; format, arguments and expected labels are ignored.
  // Callers that already hold a predicate can therefore pass a row with the entity alone.
  QStringList select(ManagedObjectContext& context, const Case& c, const Predicate& predicate) {
    QStringList labels;
    for (const auto& object : context.fetch(FetchRequest(c.entity, predicate))) labels.append(label(*object));
    labels.sort();
    return labels;
  }

  // Must stay above fixture_, whose constructor inserts into this controller's context; members
  // are built in order of declaration.
  PersistenceController controller_{true};
  CollectionFixture fixture_;
};

TEST_F(CollectionPredicates, EveryFormatOfTheApplicationParsesPrintsCompilesAndSelects) {
  auto reader = controller_.newBackgroundContext();
  for (const auto& c : applicationPredicates()) {
    SCOPED_TRACE(c.format.toStdString());
    const QVariantList arguments = c.arguments(fixture_);
    const Predicate predicate = Predicate::fromFormat(c.format, arguments);
    // The printed format is parsed again without arguments, so it has to carry the values itself.
    // Equality then shows that printing lost neither a key path nor a value.
    EXPECT_EQ(Predicate::fromFormat(predicate.format()), predicate) << predicate.format().toStdString();
    const auto statement = SqlFetchCompiler(controller_.container().model())
                               .compile(FetchRequest(c.entity, predicate), SqlFetchCompiler::Output::Rows);
    EXPECT_FALSE(statement.sql.contains(u'\'')) << statement.sql.toStdString();  // values are bound, never quoted in
    // Missing values are the delicate part: b2 has no acquisition type, yet it is expected for
    // !=[cd] gift, and b4 without a catalog set is expected for NOT CONTAINS. In plain SQL a
    // comparison with NULL is neither true nor false and would drop both, so the compiled
    // statement must provide for it.
    EXPECT_EQ(select(*reader, c, predicate), c.expected);
    EXPECT_EQ(reader->count(FetchRequest(c.entity, predicate)), c.expected.size());
  }
}

// The same formats answered in memory by a context whose fixture is not saved yet.
TEST_F(CollectionPredicates, PendingObjectsAreSelectedTheSameWay) {
  PersistenceController unsaved(true);
  // The arguments must come from this fixture and not from fixture_, whose object IDs name records
  // of another controller.
  CollectionFixture pending(unsaved.viewContext());
  for (const auto& c : applicationPredicates()) {
    SCOPED_TRACE(c.format.toStdString());
    EXPECT_EQ(select(unsaved.viewContext(), c, Predicate::fromFormat(c.format, c.arguments(pending))), c.expected);
  }
}

// A saved collection's predicate over the fixture (no catalog is open: only plain rules here).
TEST_F(CollectionPredicates, SmartCollectionsSelectByTheirDomainAndStoredRules) {
  // The catalog is shared, so one left open by an earlier test could change the result.
  RebrickableCatalog::resetShared();
  const QString favourites = QString::fromUtf8(FilterCondition::encodeList({FilterCondition::isFavorite(true)}));
  // Years above 2010 leave the Falcon of 2017 and Tree House of 2019, so b1 and b3. The café is
  // from 2007 and b4 has no set.
  const QString recent =
      QString::fromUtf8(FilterCondition::encodeList({FilterCondition::year(FilterOperator::greaterThan, 2010)}));
  struct Rules {
    std::optional<QString> domain;
    std::optional<QString> conditionsJSON;
    QString entity;
    QStringList expected;
  };
  // A domain brings its own base filter: the sets without the trashed b2, the minifigures without
  // the wish-listed m3 and the trashed m4. An unknown domain selects nothing even with a valid
  // rule.
  const QList<Rules> cases = {
      {std::nullopt, std::nullopt, "BrickSet", {"b1", "b3", "b4"}},  // no domain: the collection's sets
      {QString("myCollection"), QString("[]"), "BrickSet", {"b1", "b3", "b4"}},
      {std::nullopt, favourites, "BrickSet", {"b1"}},
      {std::nullopt, recent, "BrickSet", {"b1", "b3"}},
      {QString("myMinifigures"), QString(""), "MinifigCollectionItem", {"m1", "m2"}},
      {QString("no such domain"), favourites, "BrickSet", {}},
      // Damaged rules must not pass the whole collection off as their result.
      {std::nullopt, QString("not json"), "BrickSet", {}},
      {std::nullopt, QString("[{\"bad\":true}]"), "BrickSet", {}},
      {QString("myMinifigures"), QString("{}"), "MinifigCollectionItem", {}},
  };
  // One record is changed from row to row, so both fields have to be set in each pass; a domain
  // left over from the row before would change the result.
  auto collection = controller_.viewContext().insert<SmartCollection>();
  for (const auto& c : cases) {
    SCOPED_TRACE((c.domain.value_or("(none)") + " " + c.conditionsJSON.value_or("(none)")).toStdString());
    collection->setDomain(c.domain);
    collection->setConditionsJSON(c.conditionsJSON);
    EXPECT_EQ(
        select(controller_.viewContext(), Case{c.entity, {}, none, {}}, smartCollectionFetchPredicate(*collection)),
        c.expected);
  }
}

// Equals rules on one text field match whatever the case of value and record, for one rule,
// two and thousands; the expected labels come from the fixture's own values.
TEST_F(CollectionPredicates, EqualsRulesMatchEveryCaseForAnyNumberOfRules) {
  RebrickableCatalog::resetShared();
  // Finds the expected figures by a plain loop, with the base filter of the domain written out.
  // Both sides are lowered, so SW0002 matches sw0002. m3 has that number too but is wish-listed,
  // which leaves m2.
  const auto figuresWith = [&](const QSet<QString>& wanted) {
    QStringList labels;
    for (const auto& figure : fixture_.figures) {
      if (!figure->isTrashed() && !figure->isWishlisted() && wanted.contains(figure->figNum().value_or("").toLower()))
        labels.append(figure->notes().value_or(QString()));
    }
    return labels;
  };
  // The same for copies, with the number read from the catalog set; b4 has none and is skipped
  // before its number is asked for.
  const auto copiesWith = [&](const QSet<QString>& wanted) {
    QStringList labels;
    for (const auto& copy : fixture_.copies) {
      const std::shared_ptr<CatalogSet> set = copy->catalogSet();
      if (!copy->isTrashed() && set && wanted.contains(set->setNumber().value_or("").toLower()))
        labels.append(copy->notes().value_or(QString()));
    }
    return labels;
  };
  struct RuleCase {
    QString domain;
    FilterFieldID field;
    QString entity;
    QStringList values;
    std::function<QStringList(const QSet<QString>&)> apart;
  };
  const QList<RuleCase> cases{
      {"myMinifigures", FilterFieldID::figNum, "MinifigCollectionItem", {"SW0002", "Sw0001"}, figuresWith},
      {"myCollection", FilterFieldID::setNumber, "BrickSet", {"75192-1", "21318-1"}, copiesWith},
  };
  for (const RuleCase& c : cases) {
    QStringList thousands = c.values;
    // Inserting at index 1 keeps the first real value at the front and pushes the second to the
    // end. With 2998 fillers the list has 3000 entries, and a match for the last one shows that no
    // tail was cut off.
    for (int i = 0; i < 2998; ++i) thousands.insert(1, QStringLiteral("None %1").arg(i));
    // Runs one, two and 3000 values. For the figures this gives m2, then m1 and m2 for both longer
    // lists, since the fillers match nothing.
    for (const QStringList& values : {c.values.mid(0, 1), c.values, thousands}) {
      SCOPED_TRACE((c.domain + " " + QString::number(values.size())).toStdString());
      QList<FilterCondition> rules;
      QSet<QString> wanted;
      for (const QString& value : values) {
        rules.append(FilterCondition::make(c.field, FilterOperator::equals, FilterValue::string(value)));
        wanted.insert(value.toLower());
      }
      QStringList expected = c.apart(wanted);
      expected.sort();
      // Two empty lists would compare equal, so the test insists on at least one expected record.
      ASSERT_FALSE(expected.isEmpty());
      const Predicate predicate = smartCollectionFetchPredicate(c.domain, rules);
      // Equals rules on one field act as alternatives: 75192-1 and 21318-1 together select b1 and
      // b3, though no copy has both numbers.
      EXPECT_EQ(select(controller_.viewContext(), Case{c.entity, {}, none, {}}, predicate), expected);
      // The count runs in a new context, so the 3000 rules also have to work as a query on the
      // saved records.
      EXPECT_EQ(controller_.newBackgroundContext()->count(FetchRequest(c.entity, predicate)), expected.size());
    }
  }
}

}  // namespace
