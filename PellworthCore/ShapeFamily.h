#pragma once

#include "StoredEnum.h"

namespace pellworth {

// The kinds of piece the identify-a-piece tool starts from, each mapped to the catalog part
// categories whose parts count as that shape (the lists overlap).
enum class ShapeFamily {
  brick,
  plateOrTile,
  curved,
  round,
  wheelTyre,
  windowDoor,
  panel,
  plant,
  animal,
  sticker,
  technic
};

template <>
struct EnumTraits<ShapeFamily> {
  using E = ShapeFamily;
  static constexpr std::array<EnumCase<E>, 11> kCases{{
      {E::brick, u"brick", u"brick"},
      {E::plateOrTile, u"plateOrTile", u"plateOrTile"},
      {E::curved, u"curved", u"curved"},
      {E::round, u"round", u"round"},
      {E::wheelTyre, u"wheelTyre", u"wheelTyre"},
      {E::windowDoor, u"windowDoor", u"windowDoor"},
      {E::panel, u"panel", u"panel"},
      {E::plant, u"plant", u"plant"},
      {E::animal, u"animal", u"animal"},
      {E::sticker, u"sticker", u"sticker"},
      {E::technic, u"technic", u"technic"},
  }};
};

// The symbol name of the family's picker icon (turned into an image by iconImage).
QString systemImage(ShapeFamily family);
// Catalog part-category ids, in their fixed order.
QList<int> categoryIDs(ShapeFamily family);
// 3 for bricks, windows and doors, panels; 2 for plates and tiles, curved, round, wheels; else 0.
int dimensionAxisCount(ShapeFamily family);

}  // namespace pellworth
