#include "ObjectStore/ObjectID.h"

#include <QHash>

#include <array>
#include <mutex>

namespace pellworth {

namespace {

const QString kScheme = QStringLiteral("x-pellworth");

bool sameText(const QString& a, const QString& b) {
  return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

}  // namespace

ObjectID::ObjectID(const QString& storeIdentifier, const QString& entityName, qint64 primaryKey)
    : kind_(kindOf(storeIdentifier, entityName)), primaryKey_(primaryKey) {}

const ObjectID::Kind* ObjectID::kindOf(const QString& storeIdentifier, const QString& entityName) {
  if (storeIdentifier.isEmpty() && entityName.isEmpty()) return nullptr;
  // Ids are made in loops over rows of a few entities: the kinds last used on this thread
  // are found without the lock.
  thread_local std::array<const Kind*, 4> recent{};
  thread_local std::size_t next = 0;
  for (const Kind* kind : recent)
    if (kind && sameText(kind->entityName, entityName) && sameText(kind->storeIdentifier, storeIdentifier)) return kind;
  // Never freed: an id may outlive its store, and ids are made until the process ends.
  static std::mutex mutex;
  static auto* kinds = new QHash<std::pair<QString, QString>, const Kind*>();
  const Kind* found = nullptr;
  {
    std::lock_guard lock(mutex);
    const Kind*& kind = (*kinds)[{storeIdentifier, entityName}];
    if (!kind) kind = new Kind{storeIdentifier, entityName};
    found = kind;
  }
  recent[next++ % recent.size()] = found;
  return found;
}

const QString& ObjectID::storeIdentifier() const {
  static const QString none;
  return kind_ ? kind_->storeIdentifier : none;
}

const QString& ObjectID::entityName() const {
  static const QString none;
  return kind_ ? kind_->entityName : none;
}

QUrl ObjectID::uriRepresentation() const { return QUrl(uriText()); }

QString ObjectID::uriText() const {
  if (isNull()) return {};
  return QStringLiteral("%1://%2/%3/p%4").arg(kScheme, storeIdentifier(), entityName()).arg(primaryKey_);
}

ObjectID ObjectID::fromUri(const QUrl& url) {
  if (!url.isValid() || url.scheme() != kScheme || url.host().isEmpty()) return {};
  const QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
  if (parts.size() != 2 || !parts[1].startsWith(u'p')) return {};
  bool ok = false;
  const qint64 key = parts[1].mid(1).toLongLong(&ok);
  if (!ok || key <= 0) return {};
  // The host part of a URL is lower-cased; store identifiers are lower-case UUID texts.
  return ObjectID(url.host(), parts[0], key);
}

ObjectID ObjectID::fromUriText(const QString& text) { return fromUri(QUrl(text, QUrl::StrictMode)); }

bool operator<(const ObjectID& a, const ObjectID& b) {
  if (a.kind_ != b.kind_ && a.entityName() != b.entityName()) return a.entityName() < b.entityName();
  if (a.primaryKey_ != b.primaryKey_) return a.primaryKey_ < b.primaryKey_;
  return a.kind_ != b.kind_ && a.storeIdentifier() < b.storeIdentifier();
}

}  // namespace pellworth
