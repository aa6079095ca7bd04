/*
 * Pins down how one CSV row, already split into string fields, becomes a typed record or nothing.
 * The field rules for integers and booleans come first; then the table parsers get good and bad
 * rows, and the results are compared with whole records. A row is turned away when it is too short
 * or a required number does not parse, while surplus trailing columns are ignored and an empty
 * optional field becomes nullopt. The last test covers the records themselves: equality, hashing
 * and the relation codes.
 */
#include "CSV/CSVRowParsers.h"

#include <QSet>
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pellworth;
using namespace pellworth::CSVRowParsers;
using RelationType = PartRelationship::RelationType;

namespace {

// The whole field must be one optional sign followed by ASCII digits, and the value must fit
// qint64. Leading zeros do not mean octal, so "007" is 7. One step past either limit gives nullopt
// rather than a clamped or wrapped number, and blanks, separators, decimals and exponents are
// refused too.
TEST(CSVRowParsers, IntegerRule) {
  struct Case {
    QByteArray field;
    std::optional<qint64> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"+3", 3},
      {"-17", -17},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"3.0", std::nullopt},
      {"1,000", std::nullopt},
      {"+-1", std::nullopt},
      {"1e3", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // a non-ASCII digit
  };
  for (const Case& c : cases) EXPECT_EQ(parseInteger(c.field), c.value) << c.field.constData();
}

// The match is exact and case-sensitive. Other text, even "1" or an empty field, reads as false
// instead of as an error, so an odd boolean cannot reject a row the way an odd integer does.
TEST(CSVRowParsers, BooleanRule) {
  for (const char* yes : {"True", "t"}) EXPECT_TRUE(parseBoolean(yes)) << yes;
  for (const char* no : {"true", "TRUE", "T", "1", "", "False", "f", "yes", " True"})
    EXPECT_FALSE(parseBoolean(no)) << no;
}

TEST(CSVRowParsers, Themes) {
  EXPECT_EQ(parseTheme(QStringList{"1", "Technic", ""}), (Theme{1, "Technic", std::nullopt}));
  EXPECT_EQ(parseTheme(QStringList{"3", "Competition", "1", "extra"}), (Theme{3, "Competition", 1}));
  // The parent is optional, so an unreadable one is dropped and the theme is kept. The id is
  // required: the leading blank in " 5" below costs the whole row.
  EXPECT_EQ(parseTheme(QStringList{"4", "Odd", "abc"}), (Theme{4, "Odd", std::nullopt}));
  EXPECT_EQ(parseTheme(QStringList{" 5", "Spaced", ""}), std::nullopt);
  // An empty parent is fine but a missing parent column is not: two fields are too few for a
  // theme.
  EXPECT_EQ(parseTheme(QStringList{"6", "Short"}), std::nullopt);
}

TEST(CSVRowParsers, Colors) {
  // The dump carries more columns than the record has. The first four are used and the rest must
  // neither reject the row nor reach the record.
  EXPECT_EQ(parseColor(QStringList{"0", "Black", "05131D", "False", "796185", "220859", "1957", "2026"}),
            (Color{0, "Black", "05131D", false}));
  // Ids may be negative: -1 is a real colour here, so it cannot double as a marker for "no
  // colour".
  EXPECT_EQ(parseColor(QStringList{"-1", "[Unknown]", "0033B2", "t"}), (Color{-1, "[Unknown]", "0033B2", true}));
  EXPECT_EQ(parseColor(QStringList{"36", "Trans-Red", "C91A09", "True"})->isTransparent, true);
  // "TRUE" is not an accepted spelling of true, so the colour is kept and counts as opaque.
  EXPECT_EQ(parseColor(QStringList{"36", "Trans-Red", "C91A09", "TRUE"})->isTransparent, false);
  EXPECT_EQ(parseColor(QStringList{"36", "Trans-Red", "C91A09", "f"})->isTransparent, false);
  EXPECT_EQ(parseColor(QStringList{"x", "Bad", "000000", "f"}), std::nullopt);
  // A missing transparency column rejects the row, whereas unreadable text in that column merely
  // means false.
  EXPECT_EQ(parseColor(QStringList{"1", "Blue", "0055BF"}), std::nullopt);
}

TEST(CSVRowParsers, PartCategoriesAndParts) {
  EXPECT_EQ(parsePartCategory(QStringList{"1", "Baseplates"}), (PartCategory{1, "Baseplates"}));
  EXPECT_EQ(parsePartCategory(QStringList{"1"}), std::nullopt);
  // Part numbers stay text, so the leading zeros of "003383" survive. The comma in the name
  // belongs to a single field, since splitting happens before the parser sees the row.
  EXPECT_EQ(parsePart(QStringList{"003383", "Sticker Sheet for Sets 618-1, 628-2", "58", "Plastic"}),
            (Part{"003383", "Sticker Sheet for Sets 618-1, 628-2", 58, "Plastic"}));
  // Text fields may be empty, even the part number. The category is the one field here that must
  // parse, and "+1" reads as 1.
  EXPECT_EQ(parsePart(QStringList{"", "", "+1", ""}), (Part{"", "", 1, ""}));
  EXPECT_EQ(parsePart(QStringList{"3001", "Brick", "", "Plastic"}), std::nullopt);
  EXPECT_EQ(parsePart(QStringList{"3001", "Brick", "11"}), std::nullopt);
}

TEST(CSVRowParsers, PartRelationships) {
  // Pairs each code with its expected type; nullopt marks codes that must reject the row. The
  // match is on exactly one capital letter, so "p", "PP" and " P" all fail.
  const std::pair<const char*, std::optional<RelationType>> codes[] = {
      {"P", RelationType::print}, {"R", RelationType::pair},    {"B", RelationType::subPart},
      {"M", RelationType::mold},  {"T", RelationType::pattern}, {"A", RelationType::alternate},
      {"p", std::nullopt},        {"PP", std::nullopt},         {"", std::nullopt},
      {" P", std::nullopt},
  };
  for (const auto& [code, type] : codes) {
    // The other two columns are good in each case, so the code alone decides the outcome.
    const auto parsed = parsePartRelationship(QStringList{code, "3626cpr1", "3626c"});
    EXPECT_EQ(parsed.has_value(), type.has_value()) << code;
    if (parsed) {
      EXPECT_EQ(*parsed, (PartRelationship{*type, "3626cpr1", "3626c"}));
    }
  }
  EXPECT_EQ(parsePartRelationship(QStringList{"P", "child"}), std::nullopt);
}

TEST(CSVRowParsers, Elements) {
  EXPECT_EQ(parseElement(QStringList{"4190230", "973c26h01pr0391", "19", ""}),
            (Element{"4190230", "973c26h01pr0391", 19, std::nullopt}));
  EXPECT_EQ(parseElement(QStringList{"300121", "3001", "4", "3001"}), (Element{"300121", "3001", 4, "3001"}));
  // The last column may be left out altogether here, giving the same nullopt as an empty one.
  // Themes and sets are stricter and need their optional column to be present.
  EXPECT_EQ(parseElement(QStringList{"300121", "3001", "4"}), (Element{"300121", "3001", 4, std::nullopt}));
  EXPECT_EQ(parseElement(QStringList{"300121", "3001", "red"}), std::nullopt);
  EXPECT_EQ(parseElement(QStringList{"300121", "3001"}), std::nullopt);
}

TEST(CSVRowParsers, MinifigsAndSets) {
  EXPECT_EQ(parseMinifig(QStringList{"fig-000001", "Toy Store Employee", "4", "https://x/fig.jpg"}),
            (Minifig{"fig-000001", "Toy Store Employee", 4, "https://x/fig.jpg"}));
  EXPECT_EQ(parseMinifig(QStringList{"fig-000002", "No Image", "4", ""})->imgURL, std::nullopt);
  EXPECT_EQ(parseMinifig(QStringList{"fig-000003", "Bad", "four", ""}), std::nullopt);

  EXPECT_EQ(parseSet(QStringList{"001-1", "Gears", "1965", "756", "43", "https://x/001-1.jpg"}),
            (RebrickableSet{"001-1", "Gears", 1965, 756, 43, "https://x/001-1.jpg"}));
  // "+0" is a valid count of 0, and an empty image URL is stored as absent rather than as an empty
  // string.
  EXPECT_EQ(parseSet(QStringList{"002-1", "No Image", "1965", "756", "+0", ""}),
            (RebrickableSet{"002-1", "No Image", 1965, 756, 0, std::nullopt}));
  // The image may be empty but its column must exist, so five fields are too few.
  EXPECT_EQ(parseSet(QStringList{"003-1", "Five Columns", "1965", "756", "43"}), std::nullopt);
  // Spoils one numeric column at a time: year, theme, then part count. With bad = 3 the row is
  // 004-1, Bad, 1965, 1.5, 43 and an empty image, so only the theme can be the cause of the
  // rejection.
  for (int bad = 2; bad <= 4; ++bad) {
    QStringList row{"004-1", "Bad", "1965", "756", "43", ""};
    row[bad] = "1.5";
    EXPECT_EQ(parseSet(row), std::nullopt) << bad;
  }
}

TEST(CSVRowParsers, Inventories) {
  EXPECT_EQ(parseInventory(QStringList{"1", "1", "7922-1"}), (Inventory{1, 1, "7922-1"}));
  EXPECT_EQ(parseInventory(QStringList{"1", "v1", "7922-1"}), std::nullopt);
  EXPECT_EQ(parseInventory(QStringList{"", "1", "7922-1"}), std::nullopt);

  EXPECT_EQ(parseInventoryPart(QStringList{"1", "3023", "1089", "12", "False", "https://x/3023.png"}),
            (InventoryPart{1, "3023", 1089, 12, false, "https://x/3023.png"}));
  // Colour 0 is an ordinary id and must not be taken for a missing one.
  EXPECT_EQ(parseInventoryPart(QStringList{"1", "3023", "0", "+3", "True", ""}),
            (InventoryPart{1, "3023", 0, 3, true, std::nullopt}));
  // A decimal quantity rejects the line; it is not cut down to 3.
  EXPECT_EQ(parseInventoryPart(QStringList{"1", "3023", "0", "3.0", "True", ""}), std::nullopt);
  EXPECT_EQ(parseInventoryPart(QStringList{"1", "3023", "0", "3", "True"}), std::nullopt);
  EXPECT_EQ(parseInventoryPart(QStringList{"1", "3023", "x", "3", "True", ""}), std::nullopt);

  EXPECT_EQ(parseInventorySet(QStringList{"35", "75911-1", "1"}), (InventorySet{35, "75911-1", 1}));
  EXPECT_EQ(parseInventorySet(QStringList{"35", "75911-1", "one"}), std::nullopt);
  // A surplus fourth column is ignored, as for themes and colours.
  EXPECT_EQ(parseInventoryMinifig(QStringList{"3", "fig-001549", "2", "extra"}),
            (InventoryMinifig{3, "fig-001549", 2}));
  EXPECT_EQ(parseInventoryMinifig(QStringList{"x", "fig-001549", "2"}), std::nullopt);
  EXPECT_EQ(parseInventoryMinifig(QStringList{"3", "fig-001549"}), std::nullopt);
}

TEST(CatalogRecords, EqualityHashingAndRelationNames) {
  const InventoryPart without{1, "3001", 4, 2, false, std::nullopt};
  InventoryPart with = without;
  with.imgURL = "https://x/3001.png";
  EXPECT_NE(without, with);
  // Three records go in and two remain: the repeated one collapses, while the one differing only
  // in its image stays separate. This needs qHash and equality to agree.
  EXPECT_EQ(QSet<InventoryPart>({without, with, without}).size(), 2);
  // An absent parent and parent 0 must hash differently, so the hash has to take in whether a
  // value is present and not just the value.
  EXPECT_NE(qHash(Theme{1, "A", std::nullopt}), qHash(Theme{1, "A", 0}));

  EXPECT_EQ(PartRelationship::relationType(u"B"), RelationType::subPart);
  EXPECT_EQ(PartRelationship::displayName(RelationType::subPart), "Sub-Part");
  EXPECT_EQ(PartRelationship::rawValue(RelationType::alternate), "A");
  // A default theme is a root: its parent is absent, not 0.
  EXPECT_EQ(Theme{}.parentID, std::nullopt);
}

}  // namespace
