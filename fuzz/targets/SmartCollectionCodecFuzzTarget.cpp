#include "FuzzTargets.h"

#include "SmartCollections/SmartCollectionCodec.h"

#include <QByteArray>

namespace pellworth::fuzz {

// A file that decodes encodes again, and what it encodes to decodes to as many collections.
int smartCollectionCodec(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto decoded = SmartCollectionCodec::decode(bytes);
  if (!decoded) return 0;
  const auto again = SmartCollectionCodec::decode(SmartCollectionCodec::encode(*decoded, false));
  require(again && again->size() == decoded->size());
  return 0;
}

}  // namespace pellworth::fuzz
