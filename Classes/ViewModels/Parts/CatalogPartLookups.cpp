/*
 * Resolves the display texts of a part and colour pair, remembering catalog answers so that lines
 * sharing a part, colour or category reuse them.
 */
#include "ViewModels/Parts/CatalogPartLookups.h"

namespace pellworth {

CatalogLineTexts CatalogPartLookups::texts(const QString& partNum, int colorID) {
  if (!colors_.contains(colorID)) {
    if (auto color = catalog_.color(colorID)) colors_.insert(colorID, *color);
  }
  if (!parts_.contains(partNum)) {
    if (auto part = catalog_.part(partNum)) parts_.insert(partNum, *part);
  }
  const auto part = parts_.constFind(partNum);
  // An unknown part falls to category 0, which reads "Other" unless the catalog names that
  // category.
  const int categoryID = part != parts_.cend() ? part->partCatID : 0;
  if (!categories_.contains(categoryID)) {
    categories_.insert(categoryID, catalog_.partCategoryName(categoryID).value_or(QStringLiteral("Other")));
  }
  CatalogLineTexts texts;
  // An unknown part shows its number as its name, and an unknown colour becomes an opaque grey
  // called "Unknown".
  texts.partName = part != parts_.cend() ? part->name : partNum;
  const auto color = colors_.constFind(colorID);
  texts.colorName = color != colors_.cend() ? color->name : QStringLiteral("Unknown");
  texts.colorHex = color != colors_.cend() ? color->rgb : QStringLiteral("808080");
  texts.isTransparent = color != colors_.cend() && color->isTransparent;
  texts.category = categories_.value(categoryID);
  return texts;
}

}  // namespace pellworth
