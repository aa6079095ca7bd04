#pragma once

#include "StoredEnum.h"

namespace pellworth {

// How a catalog picture loses its plain background. The raw values are part of the cache
// keys on disk, so they never change.
enum class BackgroundRemovalStrategy {
  vision,     // foreground mask from graph-cut segmentation
  floodFill,  // flood fill of the background colour from the picture's border
};

template <>
struct EnumTraits<BackgroundRemovalStrategy> {
  using E = BackgroundRemovalStrategy;
  static constexpr std::array<EnumCase<E>, 2> kCases{{
      {E::vision, u"vision", u"vision"},
      {E::floodFill, u"floodFill", u"floodFill"},
  }};
};

}  // namespace pellworth
