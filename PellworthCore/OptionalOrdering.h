#pragma once

#include <optional>

namespace pellworth {

// The order of values that may be absent: absent before present, two absent values equal, two
// present values by their own order (so absent keys come first ascending, last descending).
// std::optional's comparison operators order exactly so; this names it for sort comparators.
struct OptionalLess {
  template <typename T>
  bool operator()(const std::optional<T>& a, const std::optional<T>& b) const {
    return a < b;
  }
};

}  // namespace pellworth
