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
  ObjectID(QString storeIdentifier, QString entityName, qint64 primaryKey);

  bool isNull() const { return primaryKey_ == 0; }
  const QString& storeIdentifier() const { return storeIdentifier_; }
  const QString& entityName() const { return entityName_; }
  qint64 primaryKey() const { return primaryKey_; }

  // "x-pellworth://<store identifier>/<entity>/p<primary key>"
  QUrl uriRepresentation() const;
  QString uriText() const;
  // A null id when the text is no object URL.
  static ObjectID fromUri(const QUrl& url);
  static ObjectID fromUriText(const QString& text);

  operator QVariant() const { return QVariant::fromValue(*this); }  // NOLINT: handy for predicate arguments

  friend bool operator==(const ObjectID& a, const ObjectID& b) {
    return a.primaryKey_ == b.primaryKey_ && a.entityName_ == b.entityName_ && a.storeIdentifier_ == b.storeIdentifier_;
  }
  friend bool operator!=(const ObjectID& a, const ObjectID& b) { return !(a == b); }
  friend bool operator<(const ObjectID& a, const ObjectID& b);

 private:
  QString storeIdentifier_;
  QString entityName_;
  qint64 primaryKey_ = 0;
};

inline size_t qHash(const ObjectID& id, size_t seed = 0) { return qHashMulti(seed, id.primaryKey(), id.entityName()); }

}  // namespace pellworth

Q_DECLARE_METATYPE(pellworth::ObjectID)
