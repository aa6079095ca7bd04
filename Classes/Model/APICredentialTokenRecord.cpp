/*
 * Links a token to its credential, the to-one side of the relationship whose other side is
 * APICredentialRecord::tokens().
 */
#include "Model/APICredentialTokenRecord.h"

#include "Model/APICredentialRecord.h"

namespace pellworth {

std::shared_ptr<APICredentialRecord> APICredentialTokenRecord::credential() const {
  return relatedObject<APICredentialRecord>(QStringLiteral("credential"));
}

void APICredentialTokenRecord::setCredential(const APICredentialRecord* value) {
  setObject(QStringLiteral("credential"), value);
}

}  // namespace pellworth
