/*
 * Implements reading and writing an object's values, held by position: attributes first, then
 * to-one relationships. setValue finds the position, acceptedValue checks and converts the value,
 * and assign stores it, marks the property changed and tells the context. To-one values are kept
 * as ids and looked up in the context when asked for, while to-many ones are not held at all but
 * fetched through their inverse.
 */
#include "ObjectStore/ManagedObject.h"

#include "Decimal.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/StorageValue.h"

#include <QDateTime>
#include <QUuid>

#include <limits>

namespace pellworth {

namespace {

[[noreturn]] void wrongKind(const EntityDescription& entity, const QString& key, const QVariant& value) {
  throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation,
                         QStringLiteral("%1.%2 cannot hold a value of type %3")
                             .arg(entity.name(), key, QString::fromLatin1(value.typeName())));
}

bool isIntegral(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
  }
}

// The accessor kind of a value given for an attribute, or nullopt when the kind is wrong.
std::optional<QVariant> attributeValue(const QVariant& value, AttributeType type) {
  // An absent value goes through fromStorage, so it takes the same form as a NULL column read from
  // the store.
  if (!value.isValid() || value.typeId() == QMetaType::Nullptr) return fromStorage(QVariant(), type);
  switch (type) {
    case AttributeType::String:
      if (value.typeId() == QMetaType::QString) return value;
      break;
    case AttributeType::Date:
      // An invalid date is refused rather than taken as absent.
      if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) return value.toDateTime().toUTC();
      break;
    case AttributeType::Decimal:
      if (value.metaType() == QMetaType::fromType<Decimal>()) return value;
      if (isIntegral(value)) return QVariant::fromValue(Decimal(value.toLongLong()));
      break;
    case AttributeType::UUID:
      // A null UUID counts as absent and is held as an invalid QVariant.
      if (value.typeId() == QMetaType::QUuid) return value.toUuid().isNull() ? QVariant() : value;
      break;
    case AttributeType::Binary:
      if (value.typeId() == QMetaType::QByteArray) return value;
      break;
    case AttributeType::Int16:
    case AttributeType::Int32: {
      if (!isIntegral(value)) break;
      const qint64 number = value.toLongLong();
      const qint64 limit =
          type == AttributeType::Int16 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
      // For Int16 the limit is 32767, so 32768 is refused while -32768 is still accepted.
      if (number > limit || number < -limit - 1) break;
      return int(number);
    }
    case AttributeType::Boolean:
      if (value.typeId() == QMetaType::Bool) return value;
      break;
  }
  return std::nullopt;
}

// The types are compared first because QVariant's own == may convert between numeric types and
// call an int and a bool equal.
bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.isValid() != b.isValid()) return false;
  if (a.metaType() != b.metaType()) return false;
  return a == b;
}

}  // namespace

int ManagedObject::propertyIndex(const QString& key) const {
  const int index = entity_->storedPropertyIndex(key);
  if (index < 0)
    throw ObjectStoreError(
        ObjectStoreError::Code::UnknownKeyPath,
        QStringLiteral("%1 has no attribute or to-one relationship \"%2\"").arg(entity_->name(), key));
  return index;
}

QVariant ManagedObject::value(const QString& key) const { return values_.at(propertyIndex(key)); }

void ManagedObject::setValue(const QString& key, const QVariant& value) {
  const int index = propertyIndex(key);
  assign(index, acceptedValue(*entity_, index, value));
}

// Static, because the context's bulk inserts check values through it without making an object.
// Positions below the attribute count are attributes, the rest to-one relationships.
QVariant ManagedObject::acceptedValue(const EntityDescription& entity, int index, const QVariant& value) {
  if (index < entity.attributes().size()) {
    const auto converted = attributeValue(value, entity.attributes()[index].type);
    if (!converted) wrongKind(entity, entity.storedPropertyName(index), value);
    return *converted;
  }
  if (value.isValid() && value.metaType() != QMetaType::fromType<ObjectID>())
    wrongKind(entity, entity.storedPropertyName(index), value);
  if (!value.isValid()) return {};
  const ObjectID& id = *static_cast<const ObjectID*>(value.constData());
  const QString& destination = entity.storedRelationship(index).destinationEntity;
  if (id.entityName() != destination)
    throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation,
                           QStringLiteral("%1.%2 refers to %3 objects, not %4")
                               .arg(entity.name(), entity.storedPropertyName(index), destination, id.entityName()));
  // An id of the right entity that is null is held as absent, the same as an invalid value.
  return id.isNull() ? QVariant() : value;
}

void ManagedObject::assign(int index, const QVariant& value) {
  if (deleted_)
    throw ObjectStoreError(ObjectStoreError::Code::InvalidOperation, QStringLiteral("The object is deleted"));
  // Setting an equal value is no change, so the object is not marked and the next save does not
  // write it.
  if (sameValue(values_[index], value)) return;
  // A rollback drops a new object whole, so only a stored one keeps what it held before.
  if (!changed_.testBit(index) && state_ != State::Inserted) originals_.insert(index, values_[index]);
  values_[index] = value;
  // The bit is set after the old value was kept above, so a second change does not replace it:
  // from "a" to "b" to "c" the original stays "a".
  changed_.setBit(index);
  if (context_) context_->markUpdated(this);
}

QStringList ManagedObject::changedKeys() const {
  QStringList keys;
  for (int i = 0; i < changed_.size(); ++i)
    if (changed_.testBit(i)) keys.append(entity_->storedPropertyName(i));
  return keys;
}

std::shared_ptr<ManagedObject> ManagedObject::object(const QString& key) const {
  const QVariant id = value(key);
  // Once the object is detached the id can still be read, but there is no context left to look it
  // up in.
  if (!id.isValid() || !context_) return nullptr;
  return context_->objectIfExists(id.value<ObjectID>());
}

void ManagedObject::setObject(const QString& key, const ManagedObject* related) {
  // Ids alone would not show the difference: the other context may hold an object that has no row
  // yet.
  if (related && related->context_ != context_)
    throw ObjectStoreError(
        ObjectStoreError::Code::InvalidOperation,
        QStringLiteral("%1.%2: the related object lives in another context").arg(entity_->name(), key));
  setValue(key, related ? QVariant::fromValue(related->objectID()) : QVariant());
}

QList<std::shared_ptr<ManagedObject>> ManagedObject::objects(const QString& key) const {
  const auto* relationship = entity_->relationshipNamed(key);
  if (!relationship || !relationship->toMany)
    throw ObjectStoreError(ObjectStoreError::Code::UnknownKeyPath,
                           QStringLiteral("%1 has no to-many relationship \"%2\"").arg(entity_->name(), key));
  if (!context_) return {};
  // Asks for the objects whose inverse reference equals this id. Since it goes through the
  // context's fetch, a member whose reference was just set or cleared is counted rightly before a
  // save.
  return context_->fetch(
      FetchRequest(relationship->destinationEntity,
                   Predicate::fromFormat(QStringLiteral("%K == %@"), {relationship->inverseName, id_})));
}

}  // namespace pellworth
