#pragma once

#include "ObjectStore/ObjectModel.h"

namespace pellworth::test {

// A small model shaped like the collection: owners of copies of catalogue items, each item
// with lines of parts in colours, copies with checklist entries and priced offers.
//   Item (name, number, year, retired, price) <- Copy (label, added, trashed, paid)
//   Item <- Line (quantity) -> Part (number, name), -> Colour (code)
//   Copy <- Entry (owned) -> Line;  Item <- Offer (fetched)
inline ObjectModel shopModel() {
  ObjectModel model;
  model.add(EntityDescription("Item")
                .attribute("name", AttributeType::String)
                .attribute("number", AttributeType::String, true)
                .attribute("year", AttributeType::Int16)
                .attribute("retired", AttributeType::Date)
                .attribute("price", AttributeType::Decimal)
                .toMany("copies", "Copy", "item")
                .toMany("lines", "Line", "item", DeleteRule::Cascade)
                .toMany("offers", "Offer", "item", DeleteRule::Cascade));
  model.add(EntityDescription("Copy")
                .attribute("uuid", AttributeType::UUID)
                .attribute("label", AttributeType::String)
                .attribute("added", AttributeType::Date)
                .attribute("trashed", AttributeType::Boolean)
                .attribute("paid", AttributeType::Decimal)
                .attribute("blob", AttributeType::Binary)
                .toOne("item", "Item", "copies")
                .toMany("entries", "Entry", "copy", DeleteRule::Cascade));
  model.add(EntityDescription("Line")
                .attribute("quantity", AttributeType::Int32)
                .attribute("spare", AttributeType::Boolean)
                .toOne("item", "Item", "lines")
                .toOne("part", "Part", "lines")
                .toOne("colour", "Colour", "lines")
                .toMany("entries", "Entry", "line"));
  model.add(EntityDescription("Part")
                .attribute("number", AttributeType::String, true)
                .attribute("name", AttributeType::String)
                .toMany("lines", "Line", "part"));
  model.add(EntityDescription("Colour")
                .attribute("code", AttributeType::Int32, true)
                .attribute("name", AttributeType::String)
                .toMany("lines", "Line", "colour"));
  model.add(EntityDescription("Entry")
                .attribute("owned", AttributeType::Int32)
                .toOne("copy", "Copy", "entries")
                .toOne("line", "Line", "entries"));
  model.add(EntityDescription("Offer")
                .attribute("fetched", AttributeType::Date)
                .attribute("kind", AttributeType::String)
                .toOne("item", "Item", "offers"));
  model.validate();
  return model;
}

// The model the fixture file data/ObjectStore/shop-v1.sqlite was written with: no offers, no
// prices or UUIDs, no spare flag. Kept to test the migration to shopModel().
inline ObjectModel shopModelV1() {
  ObjectModel model;
  model.add(EntityDescription("Item")
                .attribute("name", AttributeType::String)
                .attribute("number", AttributeType::String, true)
                .attribute("year", AttributeType::Int16)
                .attribute("retired", AttributeType::Date)
                .toMany("copies", "Copy", "item")
                .toMany("lines", "Line", "item", DeleteRule::Cascade));
  model.add(EntityDescription("Copy")
                .attribute("label", AttributeType::String)
                .attribute("added", AttributeType::Date)
                .attribute("trashed", AttributeType::Boolean)
                .toOne("item", "Item", "copies")
                .toMany("entries", "Entry", "copy", DeleteRule::Cascade));
  model.add(EntityDescription("Line")
                .attribute("quantity", AttributeType::Int32)
                .toOne("item", "Item", "lines")
                .toMany("entries", "Entry", "line"));
  model.add(EntityDescription("Entry")
                .attribute("owned", AttributeType::Int32)
                .toOne("copy", "Copy", "entries")
                .toOne("line", "Line", "entries"));
  model.validate();
  return model;
}

}  // namespace pellworth::test
