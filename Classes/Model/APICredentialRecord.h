/*
 * Gives typed access to a stored credential and to its token records, which the model's cascade
 * rule deletes with it.
 */
#pragma once

#include "ObjectStore/ManagedObject.h"

#include <QDateTime>
#include <QUuid>

namespace pellworth {

// Only declared, as the token's header declares this class in turn.
class APICredentialTokenRecord;

// The non-secret part of one price-service credential; its secrets live in the keyring.
class APICredentialRecord : public ManagedObject {
 public:
  // The token's relationship in CollectionModel.cpp names this entity by the same text.
  static QString entityName() { return QStringLiteral("APICredential"); }

  PELLWORTH_ATTRIBUTE(std::optional<QUuid>, id, setId)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, name, setName)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, providerID, setProviderID)
  PELLWORTH_ATTRIBUTE(bool, isActive, setIsActive)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateCreated, setDateCreated)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateLastUsed, setDateLastUsed)

  QList<std::shared_ptr<APICredentialTokenRecord>> tokens() const;
};

}  // namespace pellworth
