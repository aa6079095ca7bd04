#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace pellworth {

class ManagedObject;

// Stored attribute kinds. Scalars (booleans and integers) always hold a value (0 when never set);
// the other kinds may be absent.
enum class AttributeType { String, Date, Decimal, UUID, Binary, Int16, Int32, Boolean };

bool isScalar(AttributeType type);
bool isNumeric(AttributeType type);

enum class DeleteRule {
  Nullify,  // the related objects stay; their reference to the deleted object is cleared
  Cascade,  // the related objects are deleted with it
};

struct AttributeDescription {
  QString name;
  AttributeType type = AttributeType::String;
  // Asked of the store as an index: attributes that lookups compare often.
  bool indexed = false;
};

// A to-one relationship is stored as a reference; a to-many relationship is derived from the
// to-one inverse on the destination side and holds nothing of its own.
struct RelationshipDescription {
  QString name;
  QString destinationEntity;
  QString inverseName;
  bool toMany = false;
  // Applied when the object holding this relationship is deleted.
  DeleteRule deleteRule = DeleteRule::Nullify;
};

class EntityDescription {
 public:
  using Factory = std::function<std::shared_ptr<ManagedObject>()>;

  EntityDescription() = default;
  explicit EntityDescription(QString name);

  const QString& name() const { return name_; }

  EntityDescription& attribute(const QString& name, AttributeType type, bool indexed = false);
  EntityDescription& toOne(const QString& name, const QString& destination, const QString& inverse,
                           DeleteRule rule = DeleteRule::Nullify);
  EntityDescription& toMany(const QString& name, const QString& destination, const QString& inverse,
                            DeleteRule rule = DeleteRule::Nullify);
  // The class made for this entity's objects; a plain ManagedObject when none is set.
  EntityDescription& setFactory(Factory factory);

  const QList<AttributeDescription>& attributes() const { return attributes_; }
  const QList<RelationshipDescription>& relationships() const { return relationships_; }
  const AttributeDescription* attributeNamed(QStringView name) const;
  const RelationshipDescription* relationshipNamed(QStringView name) const;
  const Factory& factory() const { return factory_; }

  // Stored properties in a fixed order: the attributes, then the to-one relationships.
  // An object keeps its values in this order.
  int storedPropertyCount() const;
  int storedPropertyIndex(const QString& name) const;  // -1 when the name is no stored property
  QString storedPropertyName(int index) const;
  QList<const RelationshipDescription*> toOneRelationships() const;
  // The to-one relationship at stored property `index` (at least the attribute count).
  const RelationshipDescription& storedRelationship(int index) const {
    return relationships_[toOneIndexes_[index - attributes_.size()]];
  }

 private:
  void reindex();

  QString name_;
  QList<AttributeDescription> attributes_;
  QList<RelationshipDescription> relationships_;
  Factory factory_;
  QStringList storedNames_;
  QHash<QString, int> storedIndex_;
  QList<qsizetype> toOneIndexes_;  // into relationships_, in stored order
};

// The object model: the entities a store holds. Names are checked when the model is sealed:
// every relationship needs a destination and a matching inverse.
class ObjectModel {
 public:
  ObjectModel& add(EntityDescription entity);
  // Throws ObjectStoreError when a relationship names a missing entity or inverse.
  void validate() const;

  const QList<EntityDescription>& entities() const { return entities_; }
  const EntityDescription* entityNamed(QStringView name) const;
  // The relationship on the destination side that mirrors `relationship`.
  const RelationshipDescription* inverseOf(const RelationshipDescription& relationship) const;

 private:
  QList<EntityDescription> entities_;
};

}  // namespace pellworth
