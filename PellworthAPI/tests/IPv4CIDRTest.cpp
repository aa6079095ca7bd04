/*
 * Table-driven checks of IPv4 parsing, range matching and the conversions between netmasks and
 * prefix lengths. Address parsing is strict, while the functions that take a range or a mask trim
 * outer whitespace first. Bad input gives false or an empty optional, not an exception.
 */
#include "PublicIP/IPv4CIDR.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

TEST(IPv4CIDRTest, ParsesOnlyPlainDottedQuads) {
  const struct {
    const char* text;
    std::optional<quint32> expected;
  } cases[] = {
      {"192.168.1.5", 0xC0A80105},
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFF},
      {"1..2.3.4", std::nullopt},
      {"10.1..2.3", std::nullopt},
      {"1.2.3.4.", std::nullopt},
      {".1.2.3.4", std::nullopt},
      {"1.2.3..", std::nullopt},
      {"...", std::nullopt},
      {"192.168.1.256", std::nullopt},
      {"192.168.01.5", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.٤", std::nullopt},
      {"", std::nullopt},
      {"a.b.c.d", std::nullopt},
  };
  // One row holds a digit outside ASCII, so the text has to be decoded as UTF-8 to reach the
  // parser as that digit.
  for (const auto& c : cases) EXPECT_EQ(IPv4CIDR::parseIPv4(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(IPv4CIDRTest, Matches) {
  const struct {
    const char* address;
    const char* range;
    bool expected;
  } cases[] = {
      {"10.1.2.3", "10.0.0.0/8", true},
      {"11.0.0.1", "10.0.0.0/8", false},
      {"203.0.113.9", "0.0.0.0/0", true},
      {"10.0.0.1", "10.0.0.1", true},
      {"10.0.0.2", "10.0.0.1", false},
      {"10.0.0.1", "10.0.0.0/33", false},
      {"10.0.0.1", "10.0.0.0/", false},
      {" 10.0.0.1 ", "10.0.0.0/24\n", true},
      {"192.168.1.200", "192.168.1.77/24", true},
      {"10.0.0.1", "10.0.0.0/+024", true},
      {"10.0.0.1", "10.0.0.0/-0", true},
      {"10.0.0.1", "10.0.0.0/24/1", false},
      {"bad", "0.0.0.0/0", false},
      {"10.0.0.1", "10.0.0.0/ 8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IPv4CIDR::matches(c.address, c.range), c.expected) << c.address << " in " << c.range;
  }
}

TEST(IPv4CIDRTest, MasksAndConversions) {
  EXPECT_TRUE(IPv4CIDR::isValidMask("255.255.255.0"));
  EXPECT_TRUE(IPv4CIDR::isValidMask("0.0.0.0"));
  EXPECT_TRUE(IPv4CIDR::isValidMask(" 255.255.255.255 "));
  // A mask must be ones followed by zeros; this one has a gap.
  EXPECT_FALSE(IPv4CIDR::isValidMask("255.0.255.0"));
  EXPECT_FALSE(IPv4CIDR::isValidMask("255.255.255.1"));
  EXPECT_FALSE(IPv4CIDR::isValidMask("255..255.255.0"));
  EXPECT_FALSE(IPv4CIDR::isValidMask("255.255.255.0."));
  EXPECT_FALSE(IPv4CIDR::isValidCIDR("10.1..2.3/24"));
  EXPECT_FALSE(IPv4CIDR::isValidCIDR(".1.2.3.4"));
  EXPECT_TRUE(IPv4CIDR::isValidCIDR("10.0.0.0/8"));
  EXPECT_TRUE(IPv4CIDR::isValidCIDR("10.0.0.1"));
  EXPECT_FALSE(IPv4CIDR::isValidCIDR("10.0.0.1/x"));

  // The address is kept as given, not reduced to the network address 192.168.1.0.
  EXPECT_EQ(IPv4CIDR::cidr("192.168.1.77", "255.255.255.0"), "192.168.1.77/24");
  EXPECT_EQ(IPv4CIDR::cidr(" 192.168.1.77 ", ""), "192.168.1.77/32");
  EXPECT_EQ(IPv4CIDR::cidr("192.168.1.77", "255.0.255.0"), std::nullopt);
  EXPECT_EQ(IPv4CIDR::cidr("192.168.1", "255.255.255.0"), std::nullopt);

  using Pair = std::pair<QString, QString>;
  EXPECT_EQ(IPv4CIDR::addressAndMask("10.0.0.1"), (Pair{"10.0.0.1", "255.255.255.255"}));
  // Prefix 0 is an edge case: shifting a 32-bit value by 32 is undefined in C++, so its mask
  // cannot come from a plain shift.
  EXPECT_EQ(IPv4CIDR::addressAndMask("10.0.0.0/0"), (Pair{"10.0.0.0", "0.0.0.0"}));
  EXPECT_EQ(IPv4CIDR::addressAndMask("1..2.3.4/24"), std::nullopt);
  EXPECT_EQ(IPv4CIDR::addressAndMask("nope"), std::nullopt);
  EXPECT_EQ(IPv4CIDR::maskText(24), "255.255.255.0");
  EXPECT_EQ(IPv4CIDR::maskText(1), "128.0.0.0");
  EXPECT_EQ(IPv4CIDR::prefixLength("255.255.128.0"), 17);
}

}  // namespace
}  // namespace pellworth
