/*
 * Checks that JSON is read and written without losing digits, and that a value is never silently
 * converted to another type. parse() turns text into a JsonNode tree, at() and find() walk it, and
 * the typed readers throw JsonDecodingError on a mismatch. Key conversion from snake case is
 * chosen at parse time and then decides which names a lookup can find. The last test feeds
 * JsonWriter's output back into the parser.
 */
#include "Json/JsonNode.h"
#include "Json/JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace pellworth {
namespace {

JsonNode parse(const char* json, JsonKeyCoding coding = JsonKeyCoding::asWritten) {
  return JsonNode::parse(QByteArray(json), coding);
}

TEST(JsonNodeTest, DecimalsKeepTheirWrittenDigits) {
  const struct {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"v": 12.10})", "12.1"},
      {R"({"v": 0.1})", "0.1"},
      // More digits than a double holds: a trip through double would round them away.
      {R"({"v": 12345678901234567.89})", "12345678901234567.89"},
      {R"({"v": 0.30000000000000004441})", "0.30000000000000004441"},
      {R"({"v": -3})", "-3"},
      {R"({"v": 1.5e3})", "1500"},
      {R"({"v": 25E-4})", "0.0025"},
      {R"({"v": 0})", "0"},
      {R"({"v": -0.0})", "0"},
  };
  for (const auto& c : cases) {
    const Decimal value = parse(c.json).at("v").decimal();
    // Compared as decimal values, not as text, so 12.10 equals 12.1 and -0.0 equals 0.
    EXPECT_EQ(value, *Decimal::fromString(QString::fromLatin1(c.expected))) << c.json;
  }
}

TEST(JsonNodeTest, IntegersAreExactAndRangeChecked) {
  // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double would
  // give 9007199254740992.
  EXPECT_EQ(parse(R"({"v": 9007199254740993})").at("v").integer(), 9007199254740993LL);
  EXPECT_EQ(parse(R"({"v": 9223372036854775807})").at("v").integer(), std::numeric_limits<qint64>::max());
  EXPECT_EQ(parse(R"({"v": -9223372036854775808})").at("v").integer(), std::numeric_limits<qint64>::min());
  // What counts is the value, not the spelling: 5.0 and 12e2 are whole numbers, while 1.5 below is
  // refused.
  EXPECT_EQ(parse(R"({"v": 5.0})").at("v").integer(), 5);
  EXPECT_EQ(parse(R"({"v": 12e2})").at("v").integer(), 1200);
  // The first two lie one step outside the qint64 range. The huge exponent must be refused without
  // writing the number out, and strings and booleans are not converted.
  for (const char* json : {R"({"v": 9223372036854775808})", R"({"v": -9223372036854775809})", R"({"v": 1e19})",
                           R"({"v": 1.5})", R"({"v": 1e999999999999})", R"({"v": "5"})", R"({"v": true})"}) {
    EXPECT_THROW(parse(json).at("v").integer(), JsonDecodingError) << json;
  }
}

TEST(JsonNodeTest, TypesAreCheckedStrictly) {
  const JsonNode node = parse(R"({"n": 1, "s": "1", "b": false, "z": null, "a": [], "o": {}})");
  EXPECT_THROW(node.at("n").string(), JsonDecodingError);
  EXPECT_THROW(node.at("s").decimal(), JsonDecodingError);
  EXPECT_THROW(node.at("b").integer(), JsonDecodingError);
  EXPECT_THROW(node.at("z").string(), JsonDecodingError);
  EXPECT_THROW(node.at("o").elements(), JsonDecodingError);
  EXPECT_THROW(node.at("a").at("x"), JsonDecodingError);
  EXPECT_THROW(node.at("missing"), JsonDecodingError);
  // find() treats null and an absent key alike, whereas at() throws for an absent key and hands
  // out the null node, which then fails in the typed reader.
  EXPECT_FALSE(node.find("z").has_value());
  EXPECT_FALSE(node.find("missing").has_value());
  EXPECT_FALSE(node.optionalString("z").has_value());
  // Optional covers only null or absent; a value of the wrong type is still an error.
  EXPECT_THROW(node.optionalString("n"), JsonDecodingError);
}

// Text that starts with U+0001 and a letter must not be mistaken for a number, even beside a real
// one: in "d" the first element reads as 7 and the second stays a string.
TEST(JsonNodeTest, StringsThatLookLikeTheNumberMarkerStayStrings) {
  const JsonNode node = parse(R"({"a": "\u0001N12", "b": "\u0001S", "c": "\u0001", "d": [7, "\u0001N7"]})");
  EXPECT_EQ(node.at("a").string(), QStringLiteral("\u0001N12"));
  EXPECT_THROW(node.at("a").decimal(), JsonDecodingError);
  EXPECT_EQ(node.at("b").string(), QStringLiteral("\u0001S"));
  EXPECT_EQ(node.at("c").string(), QStringLiteral("\u0001"));
  const QList<JsonNode> list = node.at("d").elements();
  EXPECT_EQ(list[0].integer(), 7);
  EXPECT_EQ(list[1].string(), QStringLiteral("\u0001N7"));
}

TEST(JsonNodeTest, MalformedDocumentsAreDecodingErrors) {
  // Besides broken syntax, the list has number forms JSON forbids, such as 01, .5 and +1. A bare
  // string or number at the top level is refused too, although the JSON standard allows it.
  for (const char* json : {"", "not json", "{", R"({"v": 01})", R"({"v": 1.})", R"({"v": .5})", R"({"v": -})",
                           R"({"v": +1})", R"({1: 2})", R"({"v": 1e})", "\"text\"", "12", R"({"v": "unterminated})"}) {
    EXPECT_THROW(parse(json), JsonDecodingError) << json;
  }
}

TEST(JsonNodeTest, ErrorTextsNameThePathButNeverTheValue) {
  try {
    parse(R"({"data": {"items": [{"price": "SECRET-VALUE"}]}})")
        .at("data")
        .at("items")
        .elements()[0]
        .at("price")
        .integer();
    FAIL();
  } catch (const JsonDecodingError& error) {
    EXPECT_TRUE(error.localizedDescription().contains("data.items[0].price")) << error.what();
    // The path is enough to find the bad field; the value is kept out so that service data does
    // not end up in messages or logs.
    EXPECT_FALSE(error.localizedDescription().contains("SECRET")) << error.what();
  }
}

TEST(JsonNodeTest, SnakeCaseConversion) {
  // Underscores at either end survive, and a run of them inside counts as one break. Later words
  // get a capital and are otherwise lowercased, so CASE becomes Case, but the first word keeps its
  // spelling. A key without underscores is unchanged, which is why itemSummaries keeps its
  // capital.
  const struct {
    const char* wire;
    const char* converted;
  } cases[] = {
      {"price_detail", "priceDetail"},
      {"qty_avg_price", "qtyAvgPrice"},
      {"rolling_growth_12_months", "rollingGrowth12Months"},
      {"forecast_value_new_2_years", "forecastValueNew2Years"},
      {"retail_price_us", "retailPriceUs"},
      {"itemSummaries", "itemSummaries"},
      {"boid", "boid"},
      {"_leading_key_", "_leadingKey_"},
      {"__", "__"},
      {"a__b", "aB"},
      {"Mixed_CASE_word", "MixedCaseWord"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convertFromSnakeCase(QLatin1String(c.wire)), QLatin1String(c.converted)) << c.wire;
  }
}

TEST(JsonNodeTest, ConvertedKeysMatchCamelCaseNamesOnly) {
  const JsonNode node =
      parse(R"({"unit_price": "1.5", "nested": [{"date_ordered": "x"}]})", JsonKeyCoding::convertFromSnakeCase);
  EXPECT_EQ(node.at("unitPrice").string(), "1.5");
  EXPECT_FALSE(node.find("unit_price").has_value());
  // The conversion reaches keys inside nested arrays and objects, not just the top level.
  EXPECT_EQ(node.at("nested").elements()[0].at("dateOrdered").string(), "x");
}

TEST(JsonWriterTest, WritesKeysInOrderWithExactDigitsAndEscapes) {
  JsonWriter writer;
  // The key z comes before a, so a writer that sorted its keys would fail here. Commas are the
  // writer's job; the calls give only structure and values.
  writer.beginArray()
      .beginObject()
      .key("z")
      .decimal(*Decimal::fromString(u"12345678901234567.89"))
      .key("a")
      .string(QStringLiteral("quote \" slash \\ line\n tab\t bell\u0007 flag \U0001F1E9\U0001F1EA"))
      .key("m")
      .integer(-7)
      .key("t")
      .boolean(true)
      .endObject()
      .beginArray()
      .endArray()
      .endArray();
  EXPECT_EQ(writer.bytes(),
            QByteArray(R"([{"z":12345678901234567.89,"a":"quote \" slash \\ line\n tab\t bell\u0007 flag )") +
                QStringLiteral("\U0001F1E9\U0001F1EA").toUtf8() + R"(","m":-7,"t":true},[]])");
  // Reading the bytes back shows that the escapes mean the same to the parser as to the writer.
  const JsonNode back = JsonNode::parse(writer.bytes());
  EXPECT_EQ(back.elements()[0].at("a").string(),
            QStringLiteral("quote \" slash \\ line\n tab\t bell\u0007 flag \U0001F1E9\U0001F1EA"));
}

}  // namespace
}  // namespace pellworth
