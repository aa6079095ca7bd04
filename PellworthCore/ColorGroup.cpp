/*
 * Decides whether a colour belongs to a broad group by turning its hex text into RGB, then into
 * hue, saturation and value, and testing that against the group's ranges. Transparency is settled
 * before the text is read, so the ranges only ever see opaque colours. Each group is tested alone,
 * without a ranking between groups.
 */
#include "ColorGroup.h"

#include <algorithm>
#include <cmath>

namespace pellworth {

namespace {

struct HSV {
  double h = 0;  // degrees, 0 <= h < 360
  double s = 0;
  double v = 0;
};

// For "C91A09" (201, 26, 9) the spread is 192 of 255, giving a hue of 60 * 17 / 192 = 5.3, a
// saturation of 192 / 201 = 0.96 and a value of 0.79, which matches red.
HSV toHSV(const RGB& c) {
  const double max = std::max({c.r, c.g, c.b});
  const double min = std::min({c.r, c.g, c.b});
  const double d = max - min;
  HSV hsv;
  // Without a spread there is no hue and it stays 0. That lies in the red range, so the saturation
  // bounds are what keep greys out of red.
  if (d > 0) {
    if (max == c.r) {
      hsv.h = 60 * std::fmod((c.g - c.b) / d, 6.0);
    } else if (max == c.g) {
      hsv.h = 60 * ((c.b - c.r) / d + 2);
    } else {
      hsv.h = 60 * ((c.r - c.g) / d + 4);
    }
    // Red with more blue than green comes out negative: (1, 0, 0.5) gives -30, which becomes 330.
    if (hsv.h < 0) hsv.h += 360;
  }
  // Black has a maximum of 0 and would otherwise divide by zero.
  hsv.s = max != 0 ? d / max : 0;
  hsv.v = max;
  return hsv;
}

// Each group's rule on its own; the bounds are exact as written (<= and < differ).
bool matches(ColorGroup group, const HSV& c) {
  const double h = c.h, s = c.s, v = c.v;
  // A hue of 30 with saturation and value both 0.5 matches orange and brown alike, so changing one
  // bound does not move a colour out of another group.
  switch (group) {
    case ColorGroup::red: return (h <= 12 || h >= 345) && s >= 0.45 && v >= 0.25;
    case ColorGroup::orange: return h > 12 && h <= 40 && s >= 0.45 && v >= 0.45;
    case ColorGroup::yellow: return h > 42 && h <= 60 && s >= 0.3 && v >= 0.55;
    case ColorGroup::lime: return h > 60 && h <= 95 && s >= 0.35 && v >= 0.55;
    case ColorGroup::green: return h > 95 && h <= 165 && s >= 0.18 && v >= 0.18;
    case ColorGroup::aqua: return h > 165 && h <= 195 && s >= 0.15 && v >= 0.3;
    case ColorGroup::blue: return h > 195 && h <= 240 && s >= 0.18 && v >= 0.18;
    case ColorGroup::purple: return h > 240 && h <= 315 && s >= 0.2 && v >= 0.18;
    case ColorGroup::pink: return ((h > 315 && h < 345) || (h >= 345 && s < 0.45)) && v >= 0.55;
    case ColorGroup::brown: return (h <= 45 || h >= 350) && s >= 0.25 && v < 0.55;
    case ColorGroup::tan: return h >= 25 && h <= 42 && s >= 0.1 && s <= 0.55 && v >= 0.55;
    case ColorGroup::white: return s <= 0.1 && v >= 0.85;
    case ColorGroup::gray: return s <= 0.12 && v > 0.18 && v < 0.85;
    case ColorGroup::black: return v <= 0.18;
    case ColorGroup::transparent: return false;
  }
  return false;
}

int hexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

}  // namespace

QString swatchHex(ColorGroup group) {
  // Indexed by the enumerator's value, so the order must follow ColorGroup, and a new group needs
  // its swatch at the same position.
  static constexpr const char* swatches[] = {"C91A09", "FE8A18", "F2CD37", "BBE90B", "237841",
                                             "36AEBF", "0055BF", "81007B", "FC97AC", "583927",
                                             "E4CD9E", "FFFFFF", "9BA19D", "05131D", "C0E0F0"};
  return QString::fromLatin1(swatches[static_cast<int>(group)]);
}

std::optional<RGB> parseRGBHex(QStringView text) {
  text = text.trimmed();
  if (text.startsWith(u'#')) text = text.mid(1);
  // Must come before digits[0] is read. It also limits the value to 24 bits, so the sum below
  // cannot overflow.
  if (text.size() != 6) return std::nullopt;
  // Like an unsigned integer reading, one leading sign is tolerated: "+" before five digits,
  // "-" only before a value of zero.
  QStringView digits = text;
  bool negative = false;
  if (digits[0] == u'+' || digits[0] == u'-') {
    negative = digits[0] == u'-';
    // The sign counts as one of the six characters: "+12345" is read as 0x012345.
    digits = digits.mid(1);
  }
  quint32 value = 0;
  for (const QChar c : digits) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + quint32(digit);
  }
  if (negative && value != 0) return std::nullopt;
  return RGB{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

// A transparent colour matches without its RGB text being looked at; for an opaque one, unreadable
// text means no group.
bool contains(ColorGroup group, QStringView rgbText, bool isTransparent) {
  if (group == ColorGroup::transparent) return isTransparent;
  if (isTransparent) return false;
  const auto rgb = parseRGBHex(rgbText);
  return rgb && matches(group, toHSV(*rgb));
}

}  // namespace pellworth
