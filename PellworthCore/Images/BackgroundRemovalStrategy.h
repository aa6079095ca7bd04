#pragma once

#include <QString>

#include <optional>

namespace pellworth {

// How a catalog picture loses its plain background. The raw values are part of the cache
// keys on disk, so they never change.
enum class BackgroundRemovalStrategy {
  vision,     // foreground mask from graph-cut segmentation
  floodFill,  // flood fill of the background colour from the picture's border
};

inline QString rawValue(BackgroundRemovalStrategy strategy) {
  return strategy == BackgroundRemovalStrategy::vision ? QStringLiteral("vision")
                                                       : QStringLiteral("floodFill");
}

inline std::optional<BackgroundRemovalStrategy> backgroundRemovalStrategyFromRaw(const QString& raw) {
  if (raw == QLatin1String("vision")) return BackgroundRemovalStrategy::vision;
  if (raw == QLatin1String("floodFill")) return BackgroundRemovalStrategy::floodFill;
  return std::nullopt;
}

}  // namespace pellworth
