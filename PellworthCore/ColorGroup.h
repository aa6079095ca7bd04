#pragma once

#include "StoredEnum.h"

namespace pellworth {

// Fifteen broad colour groups for remembering colours coarsely. Groups may overlap, a colour may
// belong to none, and a transparent colour belongs to `transparent` only.
enum class ColorGroup {
  red,
  orange,
  yellow,
  lime,
  green,
  aqua,
  blue,
  purple,
  pink,
  brown,
  tan,
  white,
  gray,
  black,
  transparent
};

template <>
struct EnumTraits<ColorGroup> {
  using E = ColorGroup;
  static constexpr std::array<EnumCase<E>, 15> kCases{{
      {E::red, u"red", u"red"},
      {E::orange, u"orange", u"orange"},
      {E::yellow, u"yellow", u"yellow"},
      {E::lime, u"lime", u"lime"},
      {E::green, u"green", u"green"},
      {E::aqua, u"aqua", u"aqua"},
      {E::blue, u"blue", u"blue"},
      {E::purple, u"purple", u"purple"},
      {E::pink, u"pink", u"pink"},
      {E::brown, u"brown", u"brown"},
      {E::tan, u"tan", u"tan"},
      {E::white, u"white", u"white"},
      {E::gray, u"gray", u"gray"},
      {E::black, u"black", u"black"},
      {E::transparent, u"transparent", u"transparent"},
  }};
};

// Colour components, each 0...1.
struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;
};

// The group's swatch: six upper-case hex digits without "#" ("C91A09").
QString swatchHex(ColorGroup group);

// Reads a catalog RGB text: trimmed, one optional leading "#", then exactly six hex digits.
std::optional<RGB> parseRGBHex(QStringView text);

// Whether a catalog colour (its RGB text and transparency flag) belongs to `group`.
bool contains(ColorGroup group, QStringView rgbText, bool isTransparent);

}  // namespace pellworth
