/*
 * Checks how lists of sales, forecasts and growth rates are written to JSON and read back. The
 * exact output bytes are compared where field order and number form matter, and a round trip is
 * used for equality. Decoding gives an optional list, so the failure cases look for an empty
 * optional rather than for a shorter list.
 */
#include "Json/JsonList.h"
#include "PriceRecords/PriceForecast.h"
#include "PriceRecords/PriceGrowthRate.h"
#include "PriceRecords/PriceSale.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

// Builds the number from text so that no double rounds it on the way. The result is dereferenced
// unchecked, so the text must be a valid decimal.
Decimal dec(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }

TEST(PriceSaleJsonTest, AbsentOptionalsAreLeftOutAndReadBackEqual) {
  const PriceSale sale{std::nullopt, 2, dec("12.10"), std::nullopt, std::nullopt, std::nullopt};
  const QByteArray json = encodeJsonList(QList<PriceSale>{sale});
  // An absent field leaves no key at all, not a null. The price is a JSON number, and 12.10 loses
  // its trailing zero.
  EXPECT_EQ(json, QByteArray(R"([{"quantity":2,"unitPrice":12.1}])"));
  EXPECT_EQ(decodeJsonList<PriceSale>(json), QList<PriceSale>{sale});
}

TEST(PriceSaleJsonTest, FullRecordRoundTripsWithFieldOrderAndReferenceDate) {
  const QDateTime date(QDate(2024, 5, 1), QTime(12, 0, 0, 250), Qt::UTC);
  // The price has more digits than a double can hold, so it survives only if it is written and
  // read as a decimal. The false at the end must be written out, since a missing key would read
  // back as absent.
  const PriceSale sale{date, 1, dec("0.30000000000000004441"), QStringLiteral("DE"), QStringLiteral("US"), false};
  const QByteArray json = encodeJsonList(QList<PriceSale>{sale});
  // 2024-05-01T12:00:00.250Z is 736257600.25 seconds after 2001-01-01.
  EXPECT_EQ(json, QByteArray(R"([{"date":736257600.25,"quantity":1,"unitPrice":0.30000000000000004441,)"
                             R"("sellerCountryCode":"DE","buyerCountryCode":"US","shippingAvailable":false}])"));
  const auto back = decodeJsonList<PriceSale>(json);
  // Stops the test here on a failed decode, because the lines below dereference the result.
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, QList<PriceSale>{sale});
  EXPECT_EQ(back->first().date, date);
}

// For an optional field null means the same as a missing key, and an unknown key is skipped even
// when it holds an object.
TEST(PriceSaleJsonTest, NullsAndUnknownKeysReadAsAbsent) {
  const auto sales = decodeJsonList<PriceSale>(
      R"([{"date": null, "quantity": 3, "unitPrice": 5, "sellerCountryCode": null, "extra": {"x": 1}}])");
  ASSERT_TRUE(sales);
  EXPECT_FALSE(sales->first().date);
  EXPECT_FALSE(sales->first().sellerCountryCode);
  EXPECT_EQ(sales->first().unitPrice, Decimal(5));
}

TEST(PriceSaleJsonTest, OneBadRecordFailsTheWholeList) {
  // In order: a second record without a price, a price given as text, a fractional quantity, a
  // date given as text instead of seconds, an object where a list is expected, and text that is
  // not JSON. The first case shows that the good record before the bad one is not returned either.
  for (const char* json :
       {R"([{"quantity": 1, "unitPrice": 2}, {"quantity": 1}])", R"([{"quantity": 1, "unitPrice": "2"}])",
        R"([{"quantity": 1.5, "unitPrice": 2}])", R"([{"quantity": 1, "unitPrice": 2, "date": "2024-05-01"}])",
        R"({"quantity": 1})", "not json"}) {
    EXPECT_FALSE(decodeJsonList<PriceSale>(json)) << json;
  }
}

TEST(PriceForecastJsonTest, ValuesCompareNumericallyAndKeepDigits) {
  // Equality goes by value, so 100 and 100.00 match although they are written with different
  // digits. The period takes part in the comparison too.
  EXPECT_EQ((PriceForecast{"2 Years", dec("100")}), (PriceForecast{"2 Years", dec("100.00")}));
  EXPECT_NE((PriceForecast{"2 Years", dec("100")}), (PriceForecast{"5 Years", dec("100")}));
  EXPECT_EQ(encodeJsonList(QList<PriceForecast>{}), QByteArray("[]"));
  const QList<PriceForecast> forecasts{{"2 Years", dec("123.45")}, {"5 Years", dec("200")}};
  const QByteArray json = encodeJsonList(forecasts);
  EXPECT_EQ(json, QByteArray(R"([{"period":"2 Years","value":123.45},{"period":"5 Years","value":200}])"));
  EXPECT_EQ(decodeJsonList<PriceForecast>(json), forecasts);
  // The value is required, so a record with just a period fails to decode.
  EXPECT_FALSE(decodeJsonList<PriceForecast>(R"([{"period":"2 Years"}])"));
}

TEST(PriceGrowthRateJsonTest, RoundTripsAndRequiresPercent) {
  const QList<PriceGrowthRate> rates{{"12 Months", dec("-4.5")}, {"Last Year", dec("12.10")}};
  // The rate 12.10 still compares equal after the trip even if its trailing zero is dropped, and
  // the negative rate must keep its sign.
  EXPECT_EQ(decodeJsonList<PriceGrowthRate>(encodeJsonList(rates)), rates);
  // For a required field null is as bad as a missing key, unlike the optional fields of a sale.
  EXPECT_FALSE(decodeJsonList<PriceGrowthRate>(R"([{"period":"12 Months","percent":null}])"));
}

}  // namespace
}  // namespace pellworth
