#pragma once

#include "ObjectStore/ObjectID.h"
#include "ObjectStore/ObjectModel.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

namespace pellworth {

class ManagedObjectContext;

namespace detail {
template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;
}  // namespace detail

// One object of the store as a context sees it. Objects belong to the context that made or
// fetched them and are used on that context's thread only. The entity classes of the
// application derive from it and add typed accessors over value()/setValue().
//
// Values have the accessor kind of their attribute: QString, QDateTime (UTC), Decimal, QUuid,
// QByteArray (absent: an invalid QVariant), int for integers, bool for booleans. A to-one
// relationship's value is the related ObjectID (absent: invalid).
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
 public:
  ManagedObject() = default;
  virtual ~ManagedObject() = default;
  ManagedObject(const ManagedObject&) = delete;
  ManagedObject& operator=(const ManagedObject&) = delete;

  const ObjectID& objectID() const { return id_; }
  const EntityDescription& entity() const { return *entity_; }
  // The context the object lives in; null once it was deleted and saved, rolled back out of
  // existence, or its context is gone.
  ManagedObjectContext* managedObjectContext() const { return context_; }

  bool isInserted() const { return state_ == State::Inserted; }
  bool isDeleted() const { return deleted_; }
  bool isUpdated() const { return state_ == State::Updated; }
  bool hasChanges() const { return isInserted() || isUpdated() || isDeleted(); }
  QStringList changedKeys() const;

  // Throws ObjectStoreError (UnknownKeyPath) for a key that is no attribute or to-one
  // relationship, (InvalidOperation) for a value of the wrong kind.
  QVariant value(const QString& key) const;
  void setValue(const QString& key, const QVariant& value);

  // To-one relationships: the related object (null when absent or deleted), and assigning it;
  // the related object must live in the same context.
  std::shared_ptr<ManagedObject> object(const QString& key) const;
  void setObject(const QString& key, const ManagedObject* related);
  // To-many relationships: the objects whose inverse to-one refers to this one, pending
  // changes of the context included, in no defined order.
  QList<std::shared_ptr<ManagedObject>> objects(const QString& key) const;

 protected:
  // Typed access for the entity classes: T is std::optional<kind> for attributes that may be
  // absent, the plain kind (qint16, qint32, bool) for scalars.
  template <class T>
  T get(const QString& key) const {
    const QVariant v = value(key);
    if constexpr (detail::isOptional<T>) {
      if (!v.isValid()) return std::nullopt;
      return v.value<typename T::value_type>();
    } else {
      return v.value<T>();
    }
  }
  template <class T>
  void set(const QString& key, const T& v) {
    if constexpr (detail::isOptional<T>)
      setValue(key, v ? QVariant::fromValue(*v) : QVariant());
    else
      setValue(key, QVariant::fromValue(v));
  }
  template <class T>
  std::shared_ptr<T> relatedObject(const QString& key) const {
    return std::static_pointer_cast<T>(object(key));
  }
  template <class T>
  QList<std::shared_ptr<T>> relatedObjects(const QString& key) const {
    QList<std::shared_ptr<T>> typed;
    for (const auto& member : objects(key)) typed.append(std::static_pointer_cast<T>(member));
    return typed;
  }

 private:
  friend class ManagedObjectContext;
  enum class State { Clean, Inserted, Updated };

  int propertyIndex(const QString& key) const;
  // The value in the accessor kind of stored property `index`; throws ObjectStoreError
  // (InvalidOperation) for a value of the wrong kind.
  static QVariant acceptedValue(const EntityDescription& entity, int index, const QVariant& value);
  void assign(int index, const QVariant& value);

  ObjectID id_;
  const EntityDescription* entity_ = nullptr;
  ManagedObjectContext* context_ = nullptr;
  QVector<QVariant> values_;
  QBitArray changed_;
  // The values the changed properties had when last read or saved: a rollback that cannot read
  // the store returns to them.
  QHash<int, QVariant> originals_;
  State state_ = State::Clean;
  bool deleted_ = false;
};

using ObjectPtr = std::shared_ptr<ManagedObject>;

// Declares an attribute's typed getter and setter in an entity class; the getter's name is the
// attribute's name.
#define PELLWORTH_ATTRIBUTE(Type, name, setter)                  \
  Type name() const { return get<Type>(QStringLiteral(#name)); } \
  void setter(const Type& value) { set<Type>(QStringLiteral(#name), value); }

}  // namespace pellworth
