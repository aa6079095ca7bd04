#include "ColorGroup.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

QList<ColorGroup> groupsOf(const QString& rgb, bool transparent = false) {
  QList<ColorGroup> groups;
  for (const ColorGroup group : allCases<ColorGroup>()) {
    if (contains(group, rgb, transparent)) groups.append(group);
  }
  return groups;
}

using G = ColorGroup;

TEST(ColorGroup, ClassifiesOpaqueColoursByHueSaturationAndValue) {
  const struct {
    const char* rgb;
    QList<ColorGroup> groups;
  } cases[] = {
      // every swatch belongs to its own group only (transparent's swatch is a light blue)
      {"C91A09", {G::red}},           {"FE8A18", {G::orange}}, {"F2CD37", {G::yellow}},
      {"BBE90B", {G::lime}},          {"237841", {G::green}},  {"36AEBF", {G::aqua}},
      {"0055BF", {G::blue}},          {"81007B", {G::purple}}, {"FC97AC", {G::pink}},
      {"583927", {G::brown}},         {"E4CD9E", {G::tan}},    {"FFFFFF", {G::white}},
      {"9BA19D", {G::gray}},          {"05131D", {G::black}},  {"C0E0F0", {G::blue}},
      {"8B0000", {G::red, G::brown}},                  // dark red is red and brown
      {"FF2600", {G::red}},                            // hue just below 9: red
      {"FF3300", {G::red}},                            // hue exactly 12: red, not orange
      {"FF3400", {G::orange}},                         // just above 12
      {"FF003F", {G::red}},                            // hue just above 345, saturated
      {"FF0040", {G::pink}},                           // hue just below 345: pink whatever the saturation
      {"FFB3C9", {G::pink}},                           // hue ~343
      {"FFB0B8", {G::pink}},                           // h >= 345 with low saturation: pink, not red
      {"2A2A2A", {G::black}},                          // v 0.165: black, not gray
      {"000000", {G::black}},         {"BEB28C", {}},  // desaturated olive: no group
  };
  for (const auto& c : cases) {
    EXPECT_EQ(groupsOf(QString::fromLatin1(c.rgb)), c.groups) << c.rgb;
  }
}

TEST(ColorGroup, TransparentColoursBelongToTransparentOnly) {
  for (const char* rgb : {"C91A09", "FFFFFF", "05131D", "junk", ""}) {
    EXPECT_EQ(groupsOf(QString::fromLatin1(rgb), true), QList<ColorGroup>{G::transparent}) << rgb;
  }
  EXPECT_FALSE(contains(G::transparent, u"C0E0F0", false));
}

TEST(ColorGroup, ReadsHexTextStrictly) {
  EXPECT_EQ(groupsOf(" #c91a09 \n"), QList<ColorGroup>{G::red});
  for (const char* bad : {"C91A0", "C91A09F", "G91A09", "##C91A09", "C9 1A09", "-C91A0", "0xC91A", ""}) {
    EXPECT_TRUE(groupsOf(QString::fromLatin1(bad)).isEmpty()) << bad;
  }
  const auto plus = parseRGBHex(u"+0000F");
  ASSERT_TRUE(plus.has_value());
  EXPECT_DOUBLE_EQ(plus->b, 15 / 255.0);
  EXPECT_TRUE(parseRGBHex(u"-00000").has_value());
  EXPECT_EQ(swatchHex(G::transparent), "C0E0F0");
}

}  // namespace
