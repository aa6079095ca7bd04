#include "FuzzTargets.h"

#include "Decimal.h"

#include <QString>

namespace pellworth::fuzz {

// A number that reads prints a text that reads as the same number.
int decimal(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto value = Decimal::fromString(text);
  if (!value) return 0;
  require(Decimal::fromString(value->toString()) == value);
  return 0;
}

}  // namespace pellworth::fuzz
