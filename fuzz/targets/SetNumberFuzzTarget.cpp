#include "FuzzTargets.h"

#include "SearchTokenizer.h"
#include "SetNumberNormalizer.h"

#include <QString>

namespace pellworth::fuzz {

// Set numbers and search words as the user types them; a normalized number stays as it is.
int setNumber(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString normalized = SetNumberNormalizer::normalize(text);
  require(SetNumberNormalizer::normalize(normalized) == normalized);
  (void)SetNumberNormalizer::baseNumber(text);
  (void)SetNumberNormalizer::displayNumber(text);
  (void)SearchTokenizer::tokenize(text);
  return 0;
}

}  // namespace pellworth::fuzz
