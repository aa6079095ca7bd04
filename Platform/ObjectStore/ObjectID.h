#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace pellworth {

// The identity of one stored object: its entity and primary key within one store. Ids are
// given out when an object is inserted and never reused, so an id stays valid across
// contexts and restarts until the object is deleted. The URL text form keys windows.
class ObjectID {
 public:
  ObjectID() = default;
  ObjectID(const QString& storeIdentifier, const QString& entityName, qint64 primaryKey);

  bool isNull() const { return primaryKey_ == 0; }
  const QString& storeIdentifier() const;
  const QString& entityName() const;
  qint64 primaryKey() const { return primaryKey_; }
  // The id of another object of the same store and entity.
  ObjectID withPrimaryKey(qint64 primaryKey) const {
    ObjectID id = *this;
    id.primaryKey_ = primaryKey;
    return id;
  }

  // "x-pellworth://<store identifier>/<entity>/p<primary key>"
  QUrl uriRepresentation() const;
  QString uriText() const;
  // A null id when the text is no object URL.
  static ObjectID fromUri(const QUrl& url);
  static ObjectID fromUriText(const QString& text);

  operator QVariant() const { return QVariant::fromValue(*this); }  // NOLINT: handy for predicate arguments

  friend bool operator==(const ObjectID& a, const ObjectID& b) {
    return a.primaryKey_ == b.primaryKey_ && a.kind_ == b.kind_;
  }
  friend bool operator!=(const ObjectID& a, const ObjectID& b) { return !(a == b); }
  friend bool operator<(const ObjectID& a, const ObjectID& b);
  friend size_t qHash(const ObjectID& id, size_t seed = 0) { return qHashMulti(seed, id.primaryKey_, id.kind_); }

 private:
  // A store and entity, made once and shared by every id of them, so that ids copy, compare
  // and hash without touching text (and fit in a QVariant without an allocation).
  struct Kind {
    QString storeIdentifier;
    QString entityName;
  };
  static const Kind* kindOf(const QString& storeIdentifier, const QString& entityName);

  const Kind* kind_ = nullptr;  // null for no store and no entity
  qint64 primaryKey_ = 0;
};

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::ObjectID)
Q_DECLARE_TYPEINFO(pellworth::ObjectID, Q_RELOCATABLE_TYPE);
