// A failing test shows Qt values as text: the shared printers (tests/support/QtPrinters.h) are
// the ones GoogleTest picks.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(QtPrinters, ADateIsPrintedAsItsDay) {
  EXPECT_EQ(testing::PrintToString(QDate(2024, 3, 1)), "2024-03-01");
  EXPECT_EQ(testing::PrintToString(QDate()), "(invalid date)");
}

const char* const plate = "Plate";

TEST(QtPrinters, ACStringComparedWithQtTextIsPrintedAsText) {
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("Brick"), plate), "Which is: \"Plate\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("Brick"), plate), "Which is: \"Plate\"");
}

}  // namespace
