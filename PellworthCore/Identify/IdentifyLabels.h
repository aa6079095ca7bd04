#pragma once

#include "ColorGroup.h"
#include "ShapeFamily.h"

#include <QString>

#include <optional>

namespace pellworth {

// The names the identify tools and their pickers give colour groups and shapes.
QString identifyLabel(ColorGroup group);
QString identifyLabel(ShapeFamily shape);

// How many dimension values the identify-a-piece tool takes; without a shape, all three axes.
int dimensionAxisCount(std::optional<ShapeFamily> shape);

}  // namespace pellworth
