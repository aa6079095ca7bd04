#include "ObjectStore/ObjectID.h"

namespace pellworth {

namespace {
const QString kScheme = QStringLiteral("x-pellworth");
}

ObjectID::ObjectID(QString storeIdentifier, QString entityName, qint64 primaryKey)
    : storeIdentifier_(std::move(storeIdentifier)), entityName_(std::move(entityName)), primaryKey_(primaryKey) {}

QUrl ObjectID::uriRepresentation() const { return QUrl(uriText()); }

QString ObjectID::uriText() const {
  if (isNull()) return {};
  return QStringLiteral("%1://%2/%3/p%4").arg(kScheme, storeIdentifier_, entityName_).arg(primaryKey_);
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
  if (a.entityName_ != b.entityName_) return a.entityName_ < b.entityName_;
  if (a.primaryKey_ != b.primaryKey_) return a.primaryKey_ < b.primaryKey_;
  return a.storeIdentifier_ < b.storeIdentifier_;
}

}  // namespace pellworth
