/*
 * Builds the description of a store's entities through chained calls and answers lookups by name
 * or stored position. Each attribute() or toOne() call rebuilds the tables that number the stored
 * properties, so positions are final only after an entity's last such call. Relationships name
 * their destination and inverse as text, so entities can be added in any order; validate()
 * resolves those names and throws at the first mismatch, and so belongs after the last add().
 */
#include "ObjectStore/ObjectModel.h"

#include "ObjectStore/ObjectStoreError.h"

#include <QSet>

namespace pellworth {

bool isScalar(AttributeType type) {
  return type == AttributeType::Int16 || type == AttributeType::Int32 || type == AttributeType::Boolean;
}

bool isNumeric(AttributeType type) { return isScalar(type) || type == AttributeType::Decimal; }

EntityDescription::EntityDescription(QString name) : name_(std::move(name)) {}

EntityDescription& EntityDescription::attribute(const QString& name, AttributeType type, bool indexed) {
  attributes_.append({name, type, indexed});
  reindex();
  return *this;
}

EntityDescription& EntityDescription::toOne(const QString& name, const QString& destination, const QString& inverse,
                                            DeleteRule rule) {
  relationships_.append({name, destination, inverse, false, rule});
  reindex();
  return *this;
}

// Needs no reindex(): a to-many relationship takes no stored slot, and appending it moves none of
// the relationships that toOneIndexes_ points at.
EntityDescription& EntityDescription::toMany(const QString& name, const QString& destination, const QString& inverse,
                                             DeleteRule rule) {
  relationships_.append({name, destination, inverse, true, rule});
  return *this;
}

EntityDescription& EntityDescription::setFactory(Factory factory) {
  factory_ = std::move(factory);
  return *this;
}

// The pointer leads into attributes_ and may dangle once another attribute is appended. Null when
// the name is unknown.
const AttributeDescription* EntityDescription::attributeNamed(QStringView name) const {
  for (const auto& attribute : attributes_)
    if (attribute.name == name) return &attribute;
  return nullptr;
}

const RelationshipDescription* EntityDescription::relationshipNamed(QStringView name) const {
  for (const auto& relationship : relationships_)
    if (relationship.name == name) return &relationship;
  return nullptr;
}

QList<const RelationshipDescription*> EntityDescription::toOneRelationships() const {
  QList<const RelationshipDescription*> result;
  for (const auto& relationship : relationships_)
    if (!relationship.toMany) result.append(&relationship);
  return result;
}

// Starts afresh because a late attribute shifts the to-one slots. With attributes a and b, then
// relationships items (to-many) and owner (to-one), the stored names are a, b, owner and
// toOneIndexes_ is [1], so slot 2, less the 2 attributes, leads to relationships_[1].
void EntityDescription::reindex() {
  storedNames_.clear();
  for (const auto& attribute : attributes_) storedNames_.append(attribute.name);
  toOneIndexes_.clear();
  for (qsizetype i = 0; i < relationships_.size(); ++i) {
    if (relationships_[i].toMany) continue;
    storedNames_.append(relationships_[i].name);
    toOneIndexes_.append(i);
  }
  storedIndex_.clear();
  for (int i = 0; i < storedNames_.size(); ++i) storedIndex_.insert(storedNames_[i], i);
}

int EntityDescription::storedPropertyCount() const { return int(storedNames_.size()); }

int EntityDescription::storedPropertyIndex(const QString& name) const { return storedIndex_.value(name, -1); }

QString EntityDescription::storedPropertyName(int index) const { return storedNames_.value(index); }

ObjectModel& ObjectModel::add(EntityDescription entity) {
  entities_.append(std::move(entity));
  return *this;
}

const EntityDescription* ObjectModel::entityNamed(QStringView name) const {
  for (const auto& entity : entities_)
    if (entity.name() == name) return &entity;
  return nullptr;
}

// Null both when the destination entity is missing and when it lacks the named inverse.
const RelationshipDescription* ObjectModel::inverseOf(const RelationshipDescription& relationship) const {
  const auto* destination = entityNamed(relationship.destinationEntity);
  return destination ? destination->relationshipNamed(relationship.inverseName) : nullptr;
}

namespace {

// isLetter() alone would accept é, so the loop also holds each character to ASCII. order_2 passes;
// _order and 2nd fail on their first character.
bool isValidName(const QString& name) {
  if (name.isEmpty() || !(name[0].isLetter())) return false;
  for (QChar c : name)
    if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127) return false;
  return true;
}

[[noreturn]] void fail(const QString& message) {
  throw ObjectStoreError(ObjectStoreError::Code::InvalidModel, message);
}

}  // namespace

void ObjectModel::validate() const {
  QSet<QString> entityNames;
  for (const auto& entity : entities_) {
    if (!isValidName(entity.name()) || entityNames.contains(entity.name()))
      fail(QStringLiteral("Invalid or repeated entity name \"%1\"").arg(entity.name()));
    entityNames.insert(entity.name());
    QSet<QString> propertyNames;
    auto checkProperty = [&](const QString& name) {
      if (!isValidName(name) || propertyNames.contains(name))
        fail(QStringLiteral("Invalid or repeated property \"%1\" on %2").arg(name, entity.name()));
      propertyNames.insert(name);
    };
    for (const auto& attribute : entity.attributes()) checkProperty(attribute.name);
    for (const auto& relationship : entity.relationships()) checkProperty(relationship.name);
  }
  // A second pass, because an inverse may belong to an entity later in the list. It must point
  // back by entity and by name, or two relationships could claim the same inverse.
  for (const auto& entity : entities_) {
    for (const auto& relationship : entity.relationships()) {
      const auto* inverse = inverseOf(relationship);
      if (!inverse || inverse->destinationEntity != entity.name() || inverse->inverseName != relationship.name)
        fail(QStringLiteral("Relationship %1.%2 has no matching inverse").arg(entity.name(), relationship.name));
      // Only the to-one side stores a reference, so equal flags would leave a link stored twice or
      // not at all. This also rejects a relationship that names itself as its inverse.
      if (relationship.toMany == inverse->toMany)
        fail(QStringLiteral("Relationship %1.%2 must pair a to-one with a to-many side")
                 .arg(entity.name(), relationship.name));
    }
  }
}

}  // namespace pellworth
