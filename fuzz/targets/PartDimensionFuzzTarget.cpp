/*
 * Feeds the input, read as UTF-8, to the part dimension parser and drops the result.
 */
#include "FuzzTargets.h"

#include "Identify/PartDimensionParser.h"

#include <QString>

namespace pellworth::fuzz {

int partDimension(const uint8_t* data, size_t size) {
  (void)PartDimensionParser::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
  return 0;
}

}  // namespace pellworth::fuzz
