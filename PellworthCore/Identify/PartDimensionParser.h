#pragma once

#include "Identify/PartDimensions.h"

#include <QStringView>
#include <optional>

namespace pellworth {

// Reads stud dimensions out of catalog part names: runs of two or more integers
// separated by "x", "X" or "×" ("Plate 1 x 2 x 2/3" → [1, 2]); the longest run
// wins, the first among equals. A fraction ends a run without adding to it, and a
// digit run too long for a 64-bit integer counts as no number.
class PartDimensionParser {
 public:
  PartDimensionParser() = delete;

  static std::optional<PartDimensions> parse(QStringView name);
};

}  // namespace pellworth
