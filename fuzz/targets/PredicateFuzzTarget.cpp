#include "FuzzTargets.h"

#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/Predicate.h"

#include <QString>

namespace pellworth::fuzz {

// Predicate text as a store query or a stored rule carries it; what parses prints its format.
int predicate(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    (void)Predicate::fromFormat(text).format();
  } catch (const ObjectStoreError&) {
  }
  return 0;
}

}  // namespace pellworth::fuzz
