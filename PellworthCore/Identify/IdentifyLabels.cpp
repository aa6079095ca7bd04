/*
 * Builds localization keys from the raw values of colour groups and shapes, so changing a raw
 * value also changes the key looked up.
 */
#include "IdentifyLabels.h"

namespace pellworth {

QString identifyLabel(ColorGroup group) { return localized(QStringLiteral("identify.color.") + rawValue(group)); }

QString identifyLabel(ShapeFamily shape) { return localized(QStringLiteral("identifyPiece.shape.") + rawValue(shape)); }

int dimensionAxisCount(std::optional<ShapeFamily> shape) { return shape ? dimensionAxisCount(*shape) : 3; }

}  // namespace pellworth
