/*
 * Checks how the catalog table turns a finished search into cells, ownership marks and headers.
 * The fixture runs a real search for two figures through the list view model, and each test that
 * needs rows hands that listing to the table with showListing. The table does not follow the
 * listing by itself in these tests: a change of ownership is set on the listing and then shown by
 * another call.
 */
#include "CatalogFixture.h"
#include "ScopedDefaultLocale.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "Views/Minifigs/MinifigCatalogTableModel.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;
using Column = MinifigCatalogTableModel::Column;

namespace {

class MinifigCatalogTableModelTest : public testing::Test {
 protected:
  void SetUp() override {
    catalog_ = fixture_.open();
    listing_ = std::make_unique<MinifigListViewModel>([this] { return catalog_; }, defaults_);
    // "Batman" first appears in 2015; "Batman 2019" is in no set, so its year is unknown.
    listing_->setSearchText(QStringLiteral("batman"));
    // Started directly, without a view and its typing pause. A failed assertion in this method
    // keeps the test body from running, so the tests may rely on two results.
    listing_->search();
    ASSERT_TRUE(test::waitFor([&] { return !listing_->isLoadingCatalog(); }, 5000));
    ASSERT_EQ(listing_->catalogResults().size(), 2);
  }

  QVariant cell(int row, Column column, int role = Qt::DisplayRole) const {
    return table_.data(table_.index(row, column), role);
  }

  test::ScopedDefaultLocale locale_{QLocale()};  // puts back the default a test changes
  test::CatalogFixture fixture_;
  std::shared_ptr<RebrickableCatalog> catalog_;
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  std::unique_ptr<MinifigListViewModel> listing_;
  MinifigCatalogTableModel table_;
};

TEST_F(MinifigCatalogTableModelTest, YearsReadAsPlainDigitsOrADashWhenUnknown) {
  // German groups thousands with a period, so a year formatted as an ordinary number would read
  // 2.015 instead of 2015.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  table_.showListing(*listing_);
  ASSERT_EQ(table_.rowCount(), 2);
  EXPECT_EQ(cell(0, Column::figureNumColumn).toString(), QStringLiteral("fig-000002"));
  EXPECT_EQ(cell(0, Column::yearColumn).toString(), QStringLiteral("2015"));
  EXPECT_FALSE(cell(0, Column::yearColumn, MinifigCatalogTableModel::kPlaceholderRole).toBool());
  EXPECT_EQ(cell(1, Column::nameColumn).toString(), QStringLiteral("Batman 2019"));
  EXPECT_EQ(cell(1, Column::yearColumn).toString(), QStringLiteral("\u2014"));
  EXPECT_TRUE(cell(1, Column::yearColumn, MinifigCatalogTableModel::kPlaceholderRole).toBool());
  EXPECT_EQ(cell(1, Column::partsColumn).toString(), QStringLiteral("6"));
}

TEST_F(MinifigCatalogTableModelTest, OwnedFiguresAreMarkedAndAChangeOfOwnershipRefreshes) {
  table_.showListing(*listing_);
  EXPECT_FALSE(cell(0, Column::figureNumColumn, MinifigCatalogTableModel::kOwnedRole).toBool());

  // The spies are attached after the first showListing, so filling the table is not counted.
  QSignalSpy resets(&table_, &QAbstractItemModel::modelReset);
  QSignalSpy repaints(&table_, &QAbstractItemModel::dataChanged);
  listing_->setOwnedMinifigNums({QStringLiteral("fig-000002")});
  table_.showListing(*listing_);
  EXPECT_TRUE(cell(0, Column::figureNumColumn, MinifigCatalogTableModel::kOwnedRole).toBool());
  EXPECT_FALSE(cell(1, Column::figureNumColumn, MinifigCatalogTableModel::kOwnedRole).toBool());
  // Nothing has changed since the previous call, so this one must stay silent: two calls, one
  // dataChanged.
  table_.showListing(*listing_);
  // The marks change in place: the rows are not reset, so the list keeps its scroll and selection.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(repaints.count(), 1);
}

TEST_F(MinifigCatalogTableModelTest, HeadersComeFromTheStringTable) {
  for (int column = Column::figureNumColumn; column < Column::kColumnCount; ++column) {
    const QString title = table_.headerData(column, Qt::Horizontal).toString();
    EXPECT_FALSE(title.isEmpty());
    // A title that still begins with the key's prefix would mean that the lookup found no text.
    EXPECT_FALSE(title.startsWith(QStringLiteral("minifig."))) << title.toStdString();
  }
  // The image column lies outside the loop's range, as its header is blank on purpose.
  EXPECT_TRUE(table_.headerData(Column::imageColumn, Qt::Horizontal).toString().isEmpty());
}

}  // namespace
