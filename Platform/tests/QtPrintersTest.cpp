// A failing test shows Qt values as text: the shared printers (tests/support/QtPrinters.h) are
// the ones GoogleTest picks.
#include "ObjectStore/ObjectID.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(QtPrinters, ADateIsPrintedAsItsDay) {
  EXPECT_EQ(testing::PrintToString(QDate(2024, 3, 1)), "2024-03-01");
  EXPECT_EQ(testing::PrintToString(QDate()), "(invalid date)");
}

// The time carries its milliseconds and a Z for UTC; null values get a text in brackets instead of
// an empty one.
TEST(QtPrinters, ATimeIsPrintedWithItsZoneAndAnIdAsItsURL) {
  EXPECT_EQ(testing::PrintToString(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7, 250), Qt::UTC)),
            "2024-03-01T09:05:07.250Z");
  EXPECT_EQ(testing::PrintToString(QDateTime()), "(invalid date and time)");
  EXPECT_EQ(testing::PrintToString(pellworth::ObjectID("store", "Brick", 42)), "x-pellworth://store/Brick/p42");
  EXPECT_EQ(testing::PrintToString(pellworth::ObjectID()), "(null object id)");
}

const char* const plate = "Plate";

// GoogleTest prints a plain `const char*` as an address followed by its text, which would not
// match "Which is: \"Plate\"". Comparing through a variable matters as well: for a literal, the
// expression and its value read the same and the "Which is" line is left out.
TEST(QtPrinters, ACStringComparedWithQtTextIsPrintedAsText) {
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("Brick"), plate), "Which is: \"Plate\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("Brick"), plate), "Which is: \"Plate\"");
}

}  // namespace
