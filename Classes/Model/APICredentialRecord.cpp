/*
 * Reads a credential's tokens through the to-many relationship that CollectionModel.cpp declares
 * as "tokens".
 */
#include "Model/APICredentialRecord.h"

#include "Model/APICredentialTokenRecord.h"

namespace pellworth {

QList<std::shared_ptr<APICredentialTokenRecord>> APICredentialRecord::tokens() const {
  return relatedObjects<APICredentialTokenRecord>(QStringLiteral("tokens"));
}

}  // namespace pellworth
