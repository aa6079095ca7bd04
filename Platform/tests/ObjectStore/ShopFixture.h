/*
 * Supplies the shop's objects and a table of predicates with the copies each must select.
 * Constructing a Shop inserts the objects into the given context and links them by object ID; the
 * caller decides whether to save. shopCases() states its expected labels by hand from that data,
 * and labelsOf() turns fetched copies into labels to compare with them. Data, insertion order and
 * table therefore belong together: a changed value or a new copy can alter many expected lists.
 */
#pragma once

#include "Decimal.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectID.h"

#include <QDateTime>
#include <QUuid>

namespace pellworth::test {

// Midnight in UTC, so that date comparisons give the same result in whatever time zone the tests
// run.
inline QDateTime utc(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC); }
inline const QUuid kCopyA("{11111111-2222-3333-4444-555555555555}");

// Amounts are given as text because a double cannot hold a value such as 799.99 exactly. The
// parsed result is dereferenced at once, so the text must be a valid numeral.
inline QVariant decimal(const char* text) {
  return QVariant::fromValue(*Decimal::fromString(QString::fromLatin1(text)));
}

// Copies a–d of the items Falcon, Café Corner, Tower and a nameless one, with lines of parts in
// colours, checklist entries and offers (the shape of ShopModel.h). Saves nothing.
struct Shop {
  // Each list keeps its objects in insertion order; the lambdas in the constructor refer to them
  // by index.
  QList<ObjectPtr> items, copies, parts, colours, lines, entries, offers;

  explicit Shop(ManagedObjectContext& context) {
    // Only the keys in the map are set. A key left out stays unset, and the nil and missing-value
    // cases depend on that.
    auto make = [&](const QString& entity, const QVariantMap& values) {
      ObjectPtr object = context.insertNewObject(entity);
      for (auto it = values.cbegin(); it != values.cend(); ++it) object->setValue(it.key(), it.value());
      return object;
    };
    // A relationship is set through the object ID of its target, so the target has to be inserted
    // first; this fixes the order of the blocks below.
    auto ref = [](const ObjectPtr& object) { return QVariant::fromValue(object->objectID()); };
    // The order matters: shopCases() expects Falcon to have key 1 and Café Corner key 2. The last
    // item has no name and no copy, so no copy predicate should reach it.
    items = {
        make("Item", {{"name", "Falcon"},
                      {"number", "75192-1"},
                      {"year", 2017},
                      {"retired", utc(2020, 1, 1)},
                      {"price", decimal("799.99")}}),
        make("Item", {{"name", "Café Corner"}, {"number", "10182-1"}, {"year", 2007}, {"price", decimal("139.99")}}),
        make("Item", {{"name", "Tower"}, {"number", "10181-1"}, {"year", 2008}, {"retired", utc(2099, 1, 1)}}),
        make("Item", {{"number", "9999-1"}})};
    // The gaps are deliberate test data: c has a label and nothing else, only b is trashed, and
    // only a has an added date and a uuid. Copy b must stay second, since a case looks it up by
    // key 2.
    copies = {make("Copy", {{"label", "a"},
                            {"item", ref(items[0])},
                            {"added", utc(2024, 1, 10)},
                            {"paid", decimal("100.5")},
                            {"uuid", kCopyA}}),
              make("Copy", {{"label", "b"}, {"item", ref(items[1])}, {"trashed", true}, {"paid", decimal("99.99")}}),
              make("Copy", {{"label", "c"}}),
              make("Copy", {{"label", "d"}, {"item", ref(items[2])}, {"paid", decimal("1000")}})};
    parts = {make("Part", {{"number", "3001"}, {"name", "Brick 2 x 4"}}),
             make("Part", {{"number", "3002"}, {"name", "Brick 2 x 3"}}),
             make("Part", {{"number", "3794"}, {"name", "Plate, Modified"}})};
    colours = {make("Colour", {{"code", 5}, {"name", "Red"}}), make("Colour", {{"code", 15}, {"name", "White"}})};
    // The first three arguments are indexes into items, parts and colours, not part numbers or
    // colour codes.
    auto line = [&](int item, int part, int colour, int quantity) {
      return make("Line", {{"item", ref(items[item])},
                           {"part", ref(parts[part])},
                           {"colour", ref(colours[colour])},
                           {"quantity", quantity}});
    };
    // Falcon has 4 red 3001 and 2 white 3002, Café Corner 1 white 3001, Tower 10 red 3794. Falcon
    // thus has part 3001 and has a white line, but not both in one line, which shows whether
    // SUBQUERY tests its conditions on the same line.
    lines = {line(0, 0, 0, 4), line(0, 1, 1, 2), line(1, 0, 1, 1), line(2, 2, 0, 10)};
    // The first two arguments are indexes into copies and lines.
    auto entry = [&](int copy, int line, int owned) {
      return make("Entry", {{"copy", ref(copies[copy])}, {"line", ref(lines[line])}, {"owned", owned}});
    };
    // Copy a gets two entries, one of them with 0 owned, and d gets one; b and c have none. The
    // @count cases follow from this.
    entries = {entry(0, 0, 4), entry(0, 1, 0), entry(3, 3, 3)};
    auto offer = [&](int item, const QDateTime& fetched, const char* kind) {
      return make("Offer", {{"item", ref(items[item])}, {"fetched", fetched}, {"kind", kind}});
    };
    // Falcon has an offer before and one after March 2024, Café Corner only a later one, so an ANY
    // test for an earlier date selects copy a alone.
    offers = {offer(0, utc(2024, 1, 1), "sold"), offer(0, utc(2024, 6, 1), "stock"), offer(1, utc(2024, 6, 1), "sold")};
  }
};

// Keeps the order of the fetch, which the sorting tests rely on. A copy without a label would give
// an empty string.
inline QStringList labelsOf(const QList<ObjectPtr>& copies) {
  QStringList labels;
  for (const auto& copy : copies) labels.append(copy->value("label").toString());
  return labels;
}

struct ShopCase {
  QString format;
  QVariantList arguments;
  QStringList expected;  // labels of the copies selected, sorted
};

// Predicates over copies with the copies they select, for the store and for memory alike.
inline QList<ShopCase> shopCases(const QString& storeIdentifier) {
  // Lies between Falcon's retirement in 2020 and Tower's in 2099, so the two fall on different
  // sides of it.
  const QDateTime may2024 = utc(2024, 5, 1);
  // The identifier must be that of the container being queried, because the IDs are compared with
  // those of its own objects.
  auto id = [&](const char* entity, qint64 key) { return QVariant::fromValue(ObjectID(storeIdentifier, entity, key)); };
  // Missing values decide many of these lists. Copy c has no item, so item.name != "Falcon" and
  // NOT (...) select it, while BEGINSWITH "" and 2000 < item.year leave it out. Decimals compare
  // by value: 100.5 and "100.50" both find copy a. Folding needs both options for CAFE to find
  // Café; [c] alone finds CAFÉ, and [d] alone does not find cafe, because of the capital C. An
  // empty IN list selects nothing.
  return {
      {"trashed == NO", {}, {"a", "c", "d"}},
      {"trashed == YES", {}, {"b"}},
      {"item.number == %@", {"75192-1"}, {"a"}},
      {"item == nil", {}, {"c"}},
      {"item.name == nil", {}, {"c"}},
      {"item.name CONTAINS[cd] %@", {"CAFE"}, {"b"}},
      {"item.name CONTAINS %@", {"Cafe"}, {}},
      {"item.name CONTAINS[c] %@", {"CAFÉ"}, {"b"}},
      {"item.name CONTAINS[d] %@", {"cafe"}, {}},
      {"item.name ==[c] %@", {"FALCON"}, {"a"}},
      {"item.name BEGINSWITH[cd] %@", {"cafe c"}, {"b"}},
      {"item.name BEGINSWITH %@", {""}, {"a", "b", "d"}},
      {"NOT (item.name CONTAINS[cd] %@)", {"falcon"}, {"b", "c", "d"}},
      {"label != %@", {"a"}, {"b", "c", "d"}},
      {"item.name != %@", {"Falcon"}, {"b", "c", "d"}},
      {"item.year >= %d AND item.year <= %d", {2007, 2008}, {"b", "d"}},
      {"item.year == %d OR item.year == %d", {2017, 2008}, {"a", "d"}},
      {"item.retired != nil AND item.retired < %@", {may2024}, {"a"}},
      {"item.retired == nil OR item.retired >= %@", {may2024}, {"b", "c", "d"}},
      {"paid > %@", {100.0}, {"a", "d"}},
      {"paid < %@", {100}, {"b"}},
      {"paid == %@", {100.5}, {"a"}},
      {"paid == %@", {decimal("100.50")}, {"a"}},
      {"paid >= %@ AND paid <= %@", {99.99, 100.5}, {"a", "b"}},
      {"item.price > %@", {decimal("200")}, {"a"}},
      {"entries.@count > 0", {}, {"a", "d"}},
      {"entries.@count == 2", {}, {"a"}},
      {"entries.@count == 0", {}, {"b", "c"}},
      {"entries.@count < 2", {}, {"b", "c", "d"}},
      {"SUBQUERY(item.lines, $l, $l.part.number == %@).@count > 0", {"3001"}, {"a", "b"}},
      {"SUBQUERY(item.lines, $l, $l.part.number == %@ AND $l.colour.code == %d).@count > 0", {"3001", 15}, {"b"}},
      {"SUBQUERY(item.lines, $l, $l.part.name CONTAINS[cd] %@ AND $l.colour.code IN %@).@count > 0",
       {"BRICK", QVariantList{5}},
       {"a"}},
      {"SUBQUERY(item.lines, $l, $l.quantity > 3).@count == 1", {}, {"a", "d"}},
      {"SUBQUERY(item.lines, $l, quantity > 3 AND SUBQUERY($l.entries, $e, $e.owned > 0).@count > 0).@count > 0",
       {},
       {"a", "d"}},
      {"item.offers.@count == 0", {}, {"c", "d"}},
      {"item.offers.@count > 0 AND ANY item.offers.fetched < %@", {utc(2024, 3, 1)}, {"a"}},
      {"ANY item.lines.part.number == %@", {"3794"}, {"d"}},
      {"ANY entries.line.part.name BEGINSWITH %@", {"Plate"}, {"d"}},
      {"NOT (ANY item.offers.kind == %@)", {"stock"}, {"b", "c", "d"}},
      {"item.number IN %@", {QStringList{"75192-1", "10181-1"}}, {"a", "d"}},
      {"item.number IN %@", {QStringList{}}, {}},
      {"NOT (item.number IN %@)", {QStringList{"75192-1"}}, {"b", "c", "d"}},
      {"item.name IN[cd] %@", {QStringList{"cafe corner"}}, {"b"}},
      {"uuid == %@", {kCopyA}, {"a"}},
      {"uuid == %@", {kCopyA.toString()}, {"a"}},
      {"SELF == %@", {id("Copy", 2)}, {"b"}},
      {"item == %@", {id("Item", 1)}, {"a"}},
      {"item != %@", {id("Item", 1)}, {"b", "c", "d"}},
      {"item IN %@", {QVariantList{id("Item", 1), id("Item", 2)}}, {"a", "b"}},
      {"TRUEPREDICATE", {}, {"a", "b", "c", "d"}},
      {"FALSEPREDICATE", {}, {}},
      {"added > %@", {utc(2024, 1, 1)}, {"a"}},
      {"NOT (added > %@)", {utc(2024, 1, 1)}, {"b", "c", "d"}},
      {"2000 < item.year", {}, {"a", "b", "d"}},
      {"label == nil", {}, {}},
  };
}

}  // namespace pellworth::test
