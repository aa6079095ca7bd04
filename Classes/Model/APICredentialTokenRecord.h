/*
 * Gives typed access to one stored token and to the credential it belongs to, whose deletion takes
 * the token along.
 */
#pragma once

#include "ObjectStore/ManagedObject.h"

#include <QDateTime>
#include <QUuid>

namespace pellworth {

class APICredentialRecord;

// The non-secret part of one access token of a credential.
class APICredentialTokenRecord : public ManagedObject {
 public:
  // The credential's "tokens" relationship names its destination by this text, so the two must
  // stay equal.
  static QString entityName() { return QStringLiteral("APICredentialToken"); }

  PELLWORTH_ATTRIBUTE(std::optional<QUuid>, id, setId)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, name, setName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, ipPattern, setIpPattern)
  PELLWORTH_ATTRIBUTE(qint32, sortOrder, setSortOrder)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateCreated, setDateCreated)

  std::shared_ptr<APICredentialRecord> credential() const;
  void setCredential(const APICredentialRecord* value);
};

}  // namespace pellworth
