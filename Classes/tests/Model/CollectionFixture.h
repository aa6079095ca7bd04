/*
 * Builds one connected group of records in a given object context, which the model and predicate
 * tests then query. The constructor works from the bottom up: catalog sets, parts and colours come
 * first, then the lines, price guides and owned copies that point at them, then the checklist
 * entries and minifigures that refer to copies. It does not save, so a test can use the records as
 * pending or save them first. Expected results in the tests rest on the exact values and list
 * positions here.
 */
#pragma once

#include "Model/BrickSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/SmartCollection.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"

#include <QDateTime>
#include <QUuid>

namespace pellworth::test {

// A small collection: three catalog sets (Falcon retired, Café Corner, Tree House retiring
// in the future) and one without copies; four owned copies b1–b4 (b2 trashed, b4 without a
// catalog set); checklist entries e1–e3; minifigures m1–m4; a wish-list item and a smart
// collection. Every record that lists can show carries its label in `notes` or its number.
struct CollectionFixture {
  // Read once, so that the offsets below and the cutoffs that tests compute from it share one
  // instant.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QUuid copyId = QUuid("{0b1d0b1d-0000-4000-8000-000000000001}");
  const QUuid collectionId = QUuid("{0b1d0b1d-0000-4000-8000-000000000002}");
  std::shared_ptr<CatalogSet> falcon, cafe, treeHouse, unowned;
  std::shared_ptr<CatalogPart> brick, plate;
  std::shared_ptr<CatalogColor> red, white;
  QList<std::shared_ptr<CatalogSetPart>> lines;
  QList<std::shared_ptr<BrickSet>> copies;
  QList<std::shared_ptr<PartInventoryEntry>> entries;
  QList<std::shared_ptr<MinifigCollectionItem>> figures;

  explicit CollectionFixture(ManagedObjectContext& context) {
    // Reads the texts as UTF-8 because the é of Café takes two bytes, which Latin-1 would turn
    // into two wrong characters.
    auto catalogSet = [&](const char* number, const char* name, int year, const char* theme, const char* group,
                          int pieces) {
      auto set = context.insert<CatalogSet>();
      set->setSetNumber(QString::fromUtf8(number));
      set->setName(QString::fromUtf8(name));
      set->setYear(qint16(year));
      set->setThemeName(QString::fromUtf8(theme));
      set->setThemeGroup(QString::fromUtf8(group));
      set->setPieceCount(pieces);
      return set;
    };
    falcon = catalogSet("75192-1", "Millennium Falcon", 2017, "Ultimate Collector Series",
                        "Star Wars > Ultimate Collector Series", 7541);
    falcon->setDateLastAvailable(now.addYears(-4));
    // Gets no last-available date, which gives the predicates an owned set where that date is nil.
    cafe = catalogSet("10182-1", "Café Corner", 2007, "Modular Buildings", "Creator Expert > Modular Buildings", 2056);
    treeHouse = catalogSet("21318-1", "Tree House", 2019, "Ideas", "Ideas", 3036);
    treeHouse->setDateLastAvailable(now.addYears(5));
    // No copy, line or price guide points here, so tests can start from a set with empty
    // relations.
    unowned = catalogSet("6080-1", "King's Castle", 1984, "Castle", "Castle", 674);

    brick = context.insert<CatalogPart>();
    brick->setPartNumber(QStringLiteral("3001"));
    brick->setName(QStringLiteral("Brick 2 x 4"));
    plate = context.insert<CatalogPart>();
    plate->setPartNumber(QStringLiteral("3023"));
    plate->setName(QStringLiteral("Plate 1 x 2"));
    red = context.insert<CatalogColor>();
    red->setColorID(5);
    red->setName(QStringLiteral("Red"));
    white = context.insert<CatalogColor>();
    white->setColorID(15);
    white->setName(QStringLiteral("White"));
    auto line = [&](const std::shared_ptr<CatalogSet>& set, const std::shared_ptr<CatalogPart>& part,
                    const std::shared_ptr<CatalogColor>& colour, int quantity) {
      auto l = context.insert<CatalogSetPart>();
      l->setCatalogSet(set.get());
      l->setCatalogPart(part.get());
      l->setCatalogColor(colour.get());
      l->setQuantity(quantity);
      return l;
    };
    // Entries and tests pick lines by position. The quantities 10, 4, 2 and 1 differ, so a
    // quantity alone identifies a line.
    lines = {line(falcon, brick, red, 10), line(falcon, plate, white, 4), line(cafe, brick, white, 2),
             line(treeHouse, plate, red, 1)};

    auto guide = [&](const std::shared_ptr<CatalogSet>& set, const char* condition, const char* type,
                     const QDateTime& fetched) {
      auto g = context.insert<CachedPriceGuide>();
      g->setCatalogSet(set.get());
      g->setConditionType(QString::fromLatin1(condition));
      g->setGuideType(QString::fromLatin1(type));
      g->setLastFetchDate(fetched);
      g->setAvgPrice(Decimal(100));
    };
    // Against a cutoff of seven days the Falcon's guide is stale and the café's is fresh; Tree
    // House has none.
    guide(falcon, "used", "sold", now.addDays(-30));
    guide(cafe, "new", "stock", now.addDays(-1));

    auto copy = [&](const char* label, const std::shared_ptr<CatalogSet>& set, int daysAgo) {
      auto c = context.insert<BrickSet>();
      c->setNotes(QString::fromLatin1(label));
      c->setCatalogSet(set.get());
      c->setDateAdded(now.addDays(-daysAgo));
      return c;
    };
    // Ages of 3, 60, 10 and 1 days put b2 alone beyond a 30-day cutoff and b1 alone between four
    // and two days ago. The null set of b4 exercises key paths that run through a missing
    // relation.
    copies = {copy("b1", falcon, 3), copy("b2", cafe, 60), copy("b3", treeHouse, 10), copy("b4", nullptr, 1)};
    copies[0]->setId(copyId);
    copies[0]->setAcquisitionType(AcquisitionType::gift);
    copies[0]->setOverallCondition(QStringLiteral("new"));
    copies[0]->setIsFavorite(true);
    // Parsed from text because a double cannot hold 799.99 exactly.
    copies[0]->setPricePaid(*Decimal::fromString(u"799.99"));
    copies[0]->setReferenceID(QStringLiteral("R1"));
    copies[1]->setIsTrashed(true);
    // Stores the value unknown, whereas b2 gets no acquisition type, so a filter for unknown or
    // nil must find both.
    copies[2]->setAcquisitionType(AcquisitionType::unknown);
    copies[2]->setOverallCondition(QStringLiteral("used"));
    copies[3]->setAcquisitionType(AcquisitionType::purchased);

    // Takes positions in copies and lines: entry("e3", 2, 3, 1) joins b3 to the red plate of Tree
    // House, with one owned.
    auto entry = [&](const char* label, int copy, int line, int owned) {
      auto e = context.insert<PartInventoryEntry>();
      e->setNotes(QString::fromLatin1(label));
      e->setBrickSet(copies[copy].get());
      e->setCatalogSetPart(lines[line].get());
      e->setQuantityOwned(owned);
      return e;
    };
    entries = {entry("e1", 0, 0, 5), entry("e2", 0, 1, 0), entry("e3", 2, 3, 1)};

    auto figure = [&](const char* label, const char* figNum, const std::optional<QString>& source) {
      auto f = context.insert<MinifigCollectionItem>();
      f->setNotes(QString::fromLatin1(label));
      f->setFigNum(QString::fromLatin1(figNum));
      f->setSourceType(source);
      f->setDateAdded(now);
      return f;
    };
    // m2 and m3 share a figure number, so a lookup by sw0002 yields two records; m4 has no source
    // type.
    figures = {figure("m1", "sw0001", QStringLiteral("set")), figure("m2", "sw0002", QStringLiteral("external")),
               figure("m3", "sw0002", QStringLiteral("external")), figure("m4", "cty001", std::nullopt)};
    // Links m1 alone to a copy, which leaves the other three for the cases without a source set.
    figures[0]->setSourceBrickSet(copies[0].get());
    figures[1]->setIsFavorite(true);
    figures[2]->setIsWishlisted(true);
    figures[3]->setIsTrashed(true);

    auto wish = context.insert<WishlistItem>();
    wish->setSetNumber(QStringLiteral("10182-1"));
    wish->setNotes(QStringLiteral("w1"));
    auto collection = context.insert<SmartCollection>();
    collection->setId(collectionId);
    collection->setName(QStringLiteral("s1"));
  }
};

}  // namespace pellworth::test
