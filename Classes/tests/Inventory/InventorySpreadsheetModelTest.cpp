/*
 * Checks the spreadsheet's rows, sorting, filters and totals against copies saved in a temporary
 * store. The model reads saved copies in the background, so a test saves first, builds the model
 * and waits for loading to end before it looks at rows; a later save starts another read. Sorting,
 * searching, date ranges and the status setting then act on rows already read, so their results
 * are checked at once without waiting. Totals follow the rows that are shown, and the status
 * filter comes from the shared defaults.
 */
#include "CurrencyFormatter.h"
#include "InventoryFixture.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventorySpreadsheetModel.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace pellworth;

namespace {

using Model = InventorySpreadsheetModel;

// The defaults file sits in the store's temporary folder, so each test starts with no saved
// settings and the store has to be declared first.
class InventorySpreadsheetModelTest : public testing::Test {
 protected:
  test::InventoryFixture store_;
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};

  // An empty number makes a copy with no catalog set, for testing rows that have no number, name
  // or year to show.
  std::shared_ptr<BrickSet> copyOf(const QString& number, const QString& name = {}) {
    return store_.copy(number.isEmpty() ? nullptr : store_.set(number, name));
  }
  // Gives the display text of one column from top to bottom, in the current order and after
  // filtering, so one comparison covers both which rows are shown and where.
  static QStringList column(const Model& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) texts.append(model.index(row, column).data().toString());
    return texts;
  }
  // Identifies rows by object, which tells apart copies whose cells read the same.
  static QList<ObjectID> ids(const Model& model) {
    QList<ObjectID> ids;
    for (const SpreadsheetRow& row : model.rows()) ids.append(row.id);
    return ids;
  }
  // The rows are read off the main thread.
  static void waitForRows(const Model& model) {
    // The wait has a limit, so a read that never ends fails the test instead of hanging it.
    // ASSERT_TRUE needs a function that returns void, which is why this helper returns nothing.
    ASSERT_TRUE(test::waitFor([&] { return !model.isLoading(); }, 5000));
  }
  // Builds a local time, because date ranges are given as plain calendar days. Noon is the
  // default, which keeps a date well away from the edges of its day.
  static QDateTime local(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
  }
};

}  // namespace

TEST_F(InventorySpreadsheetModelTest, RowsStandInPlainSetNumberOrderWithTiesInFetchOrder) {
  // Created before the copy that sorts ahead of it, so insertion order alone can't give the
  // expected result.
  const auto b = copyOf(QStringLiteral("6000-1"), QStringLiteral("Police"));
  const auto a = copyOf(QStringLiteral("10001-1"), QStringLiteral("Metroliner"));
  // Shares the catalog set of the first copy, so the two tie on the set number and only fetch
  // order separates them.
  const auto twinA = store_.copy(b->catalogSet());
  const auto none = copyOf(QString());
  // A trashed copy must not appear in the rows at all.
  copyOf(QStringLiteral("70000-1"))->setIsTrashed(true);
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  // Numbers compare as text: "10001" comes before "6000" because "1" is less than "6". The missing
  // number sorts first as an empty text, and the "-1" suffix isn't displayed.
  EXPECT_EQ(column(model, Model::SetNumberColumn),
            (QStringList{QString(), QStringLiteral("10001"), QStringLiteral("6000"), QStringLiteral("6000")}));
  EXPECT_EQ(ids(model), (QList<ObjectID>{none->objectID(), a->objectID(), b->objectID(), twinA->objectID()}));
  EXPECT_EQ(column(model, Model::YearColumn).first(), QStringLiteral("\u2014"));

  // A click on the column already sorted by reverses the direction. Simply reversing the list
  // would put the twin ahead of the first copy, so equal rows need a stable sort in both
  // directions.
  model.clickHeader(Model::SetNumberColumn);
  EXPECT_EQ(ids(model), (QList<ObjectID>{b->objectID(), twinA->objectID(), a->objectID(), none->objectID()}))
      << "descending keeps equal rows in fetch order";
}

TEST_F(InventorySpreadsheetModelTest, EachColumnSortsByItsRule) {
  const auto cheap = copyOf(QStringLiteral("1-1"), QStringLiteral("beta"));
  cheap->setPricePaid(Decimal(5));
  cheap->setBuiltStatus(QStringLiteral("never_built"));
  cheap->setAcquisitionDate(local(2020, 1, 1));
  const auto dear = copyOf(QStringLiteral("2-1"), QStringLiteral("Alpha"));
  dear->setPricePaid(Decimal(50));
  dear->setBuiltStatus(QStringLiteral("built"));
  // Has neither a price nor a built status, to show where missing values land in each order.
  const auto unpriced = copyOf(QStringLiteral("3-1"), QStringLiteral("gamma"));
  unpriced->setAcquisitionDate(local(2021, 1, 1));
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  // The new order is read straight after it is set, with no wait, since sorting doesn't read the
  // store again.
  const auto order = [&](SpreadsheetSortColumn column, bool ascending) {
    model.setSortOrder(column, ascending);
    return ids(model);
  };
  // A missing price sorts below 5, so the unpriced copy leads when ascending.
  EXPECT_EQ(order(SpreadsheetSortColumn::paid, true),
            (QList<ObjectID>{unpriced->objectID(), cheap->objectID(), dear->objectID()}));
  EXPECT_EQ(order(SpreadsheetSortColumn::name, true),
            (QList<ObjectID>{dear->objectID(), cheap->objectID(), unpriced->objectID()}))
      << "names compare without case";
  EXPECT_EQ(order(SpreadsheetSortColumn::built, true),
            (QList<ObjectID>{dear->objectID(), cheap->objectID(), unpriced->objectID()}))
      << "a missing status sorts as \"zzz\"";
  // Descending puts 2021 before 2020 and the copy without a date last, so a missing date ranks as
  // the earliest.
  EXPECT_EQ(order(SpreadsheetSortColumn::acquired, false),
            (QList<ObjectID>{unpriced->objectID(), cheap->objectID(), dear->objectID()}));
}

TEST_F(InventorySpreadsheetModelTest, TotalsAreSummedPerCurrencyNeverAcrossThem) {
  const auto euro = copyOf(QStringLiteral("1-1"));
  euro->setPricePaid(*Decimal::fromString(u"10.00"));
  euro->setPriceCurrency(QStringLiteral("EUR"));
  const auto dollar = copyOf(QStringLiteral("2-1"));
  dollar->setPricePaid(*Decimal::fromString(u"5.00"));
  dollar->setPriceCurrency(QStringLiteral("USD"));
  // Has a price but no currency. Its 0.10 is counted as USD, giving 5.00 + 0.10 = 5.1, while the
  // two EUR prices give 10.00 + 0.20 = 10.2.
  const auto unlabelled = copyOf(QStringLiteral("3-1"));
  unlabelled->setPricePaid(*Decimal::fromString(u"0.10"));
  const auto moreEuro = copyOf(QStringLiteral("4-1"));
  moreEuro->setPricePaid(*Decimal::fromString(u"0.20"));
  moreEuro->setPriceCurrency(QStringLiteral("EUR"));
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  const CurrencyTotals paid = model.totalPaid();
  // Must stop the test on a mismatch, because the next lines index both entries.
  ASSERT_EQ(paid.sums.size(), 2);
  EXPECT_EQ(paid.sums[0], (std::pair<QString, Decimal>(QStringLiteral("EUR"), *Decimal::fromString(u"10.2"))));
  EXPECT_EQ(paid.sums[1], (std::pair<QString, Decimal>(QStringLiteral("USD"), *Decimal::fromString(u"5.1"))));
  EXPECT_EQ(paid.text(), CurrencyFormatter::format(Decimal::fromString(u"10.2"), QStringLiteral("EUR")) +
                             QStringLiteral(" + ") +
                             CurrencyFormatter::format(Decimal::fromString(u"5.1"), QStringLiteral("USD")));

  // Only the first copy's number contains "1-1", so the total drops to its 10 EUR: sums cover the
  // rows shown, not the whole inventory.
  model.setSearchText(QStringLiteral("1-1"));
  EXPECT_EQ(model.totalPaid().text(), CurrencyFormatter::format(Decimal::fromString(u"10"), QStringLiteral("EUR")))
      << "one currency, one total";
  EXPECT_TRUE(model.totalSold().isZero());
}

TEST_F(InventorySpreadsheetModelTest, ZeroSumsAreHiddenAndSoldCountsEveryDisposalPrice) {
  const auto zero = copyOf(QStringLiteral("1-1"));
  // A price of zero is not a missing price, yet a sum that comes to zero is left out of the total
  // just the same.
  zero->setPricePaid(Decimal(0));
  const auto kept = copyOf(QStringLiteral("2-1"));
  kept->setDisposalPrice(Decimal(7));  // not disposed, yet its price counts as sold
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  EXPECT_TRUE(model.totalPaid().isZero());
  EXPECT_EQ(model.totalSold().sums.size(), 1);
  // Row 1 is the second copy in number order. Its cell goes by the disposed flag and shows "-",
  // even though its price is in the sold total.
  EXPECT_EQ(model.index(1, Model::DisposedColumn).data().toString(), QStringLiteral("-"));
}

TEST_F(InventorySpreadsheetModelTest, DisposalAndPlaceholderCells) {
  // The three copies cover what a disposed cell can fall back on. With a type and no price it
  // shows the type's name, with neither it shows a plain "yes", and with a price and no type it
  // shows the amount in the disposal currency.
  const auto gifted = copyOf(QStringLiteral("1-1"));
  gifted->setIsDisposed(true);
  gifted->setDisposalType(QStringLiteral("gifted"));
  const auto untyped = copyOf(QStringLiteral("2-1"));
  untyped->setIsDisposed(true);
  const auto sold = copyOf(QStringLiteral("3-1"));
  sold->setIsDisposed(true);
  sold->setDisposalPrice(Decimal(40));
  sold->setDisposalCurrency(QStringLiteral("GBP"));
  // "glued" is no known built status, so its cell shows a dash and not the raw text.
  sold->setBuiltStatus(QStringLiteral("glued"));
  sold->setOverallCondition(QStringLiteral("new"));
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  EXPECT_EQ(column(model, Model::DisposedColumn),
            (QStringList{displayName(DisposalType::gifted), localized(QStringLiteral("inventory.disposed.yes")),
                         CurrencyFormatter::format(Decimal(40), QStringLiteral("GBP"))}));
  EXPECT_TRUE(model.index(0, Model::DisposedColumn).data(Model::DisposalTypeRole).toBool());
  EXPECT_EQ(model.index(2, Model::BuiltColumn).data().toString(), QStringLiteral("\u2014"));
  // The role gives the stored code "new" itself, apart from the text the cell displays.
  EXPECT_EQ(model.index(2, Model::ConditionColumn).data(Model::ConditionRole).toString(), QStringLiteral("new"));
  // The first copy has no condition, and the role marks its cell as a placeholder so it can be
  // told from a real value.
  EXPECT_TRUE(model.index(0, Model::ConditionColumn).data(Model::PlaceholderRole).toBool());
  // Counting goes by the disposed flag alone, so the copy with no type and no price is included.
  EXPECT_EQ(model.disposedCount(), 3);
  EXPECT_EQ(model.inStockCount(), 0);
}

TEST_F(InventorySpreadsheetModelTest, StatusFilterFollowsTheSharedSettingAndUnknownValuesKeepAll) {
  copyOf(QStringLiteral("1-1"))->setIsDisposed(true);
  copyOf(QStringLiteral("2-1"));
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  // Writes the setting and not the model, so the row count changes only if the model listens to
  // the defaults. It must react within the call, as nothing waits here.
  const auto shownFor = [&](const QString& status) {
    defaults_.set(AppSettingsKeys::kInventoryStatusFilter, status);
    return model.rowCount();
  };
  EXPECT_EQ(shownFor(InventoryStatus::kInStock), 1);
  EXPECT_EQ(shownFor(InventoryStatus::kDisposed), 1);
  // An unrecognized status filters nothing, so a bad setting can't leave the table empty.
  EXPECT_EQ(shownFor(QStringLiteral("sold-out")), 2);
  EXPECT_EQ(shownFor(InventoryStatus::kAll), 2);
  // The filter is back on all here, so one copy in stock and one disposed add up to the two rows.
  EXPECT_EQ(model.inStockCount() + model.disposedCount(), model.rowCount());
}

TEST_F(InventorySpreadsheetModelTest, SearchMatchesNumberOrNameLowerCasedWithoutTrimming) {
  copyOf(QStringLiteral("10001-1"), QStringLiteral("Galaxy Star Cruiser"));
  copyOf(QStringLiteral("6000-1"), QStringLiteral("Police"));
  copyOf(QStringLiteral("7000-1"), QStringLiteral("Town Square"));
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  const auto found = [&](const QString& text) {
    model.setSearchText(text);
    return column(model, Model::NameColumn);
  };
  EXPECT_EQ(found(QStringLiteral("STAR")), QStringList{QStringLiteral("Galaxy Star Cruiser")});
  // Matches inside "10001-1", so the search text may start anywhere in the number.
  EXPECT_EQ(found(QStringLiteral("0001")), QStringList{QStringLiteral("Galaxy Star Cruiser")});
  // The suffix is searched even though the number column leaves it out, which is why all three
  // copies match.
  EXPECT_EQ(found(QStringLiteral("-1")).size(), 3);
  // A single space is a real search text: it finds the two names with a space in them and leaves
  // out "Police". Trimming it would bring back every row.
  EXPECT_EQ(found(QStringLiteral(" ")),
            (QStringList{QStringLiteral("Galaxy Star Cruiser"), QStringLiteral("Town Square")}));
}

TEST_F(InventorySpreadsheetModelTest, DateRangeUsesTheAcquisitionDateElseTheDateAdded) {
  const auto acquiredEarly = copyOf(QStringLiteral("1-1"));
  // Acquired in 2020 but added in 2024. The acquisition date wins, so ranges that start in 2024
  // must leave this copy out.
  acquiredEarly->setAcquisitionDate(local(2020, 5, 1));
  acquiredEarly->setDateAdded(local(2024, 1, 1));
  const auto addedInMarch = copyOf(QStringLiteral("2-1"));
  addedInMarch->setDateAdded(local(2024, 3, 5));
  const auto lastMinute = copyOf(QStringLiteral("3-1"));
  // One second before midnight and midnight itself, the two sides of an upper bound of March 31.
  lastMinute->setAcquisitionDate(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
  const auto nextDay = copyOf(QStringLiteral("4-1"));
  nextDay->setAcquisitionDate(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
  const auto undated = copyOf(QStringLiteral("5-1"));
  // The fixture gives each copy a date added, so it has to be removed to get a copy with no date
  // at all.
  undated->setDateAdded(std::nullopt);
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  const auto shown = [&](std::optional<QDate> from, std::optional<QDate> to) {
    model.setDateRange(from, to);
    return ids(model);
  };
  // With a lower bound only, the undated copy drops out, as does the one acquired in 2020.
  EXPECT_EQ(shown(QDate(2024, 1, 1), std::nullopt),
            (QList<ObjectID>{addedInMarch->objectID(), lastMinute->objectID(), nextDay->objectID()}));
  // The last day counts in full: 23:59:59 on March 31 is in and 00:00 on April 1 is out.
  EXPECT_EQ(shown(QDate(2024, 3, 1), QDate(2024, 3, 31)),
            (QList<ObjectID>{addedInMarch->objectID(), lastMinute->objectID()}));
  // Equal bounds cover that one whole day, so the copy added at noon is found.
  EXPECT_EQ(shown(QDate(2024, 3, 5), QDate(2024, 3, 5)), QList<ObjectID>{addedInMarch->objectID()});
  // A start after the end matches nothing; the bounds are not swapped.
  EXPECT_TRUE(shown(QDate(2024, 4, 1), QDate(2024, 3, 1)).isEmpty());
  EXPECT_EQ(shown(std::nullopt, QDate(2020, 12, 31)), (QList<ObjectID>{acquiredEarly->objectID(), undated->objectID()}))
      << "a copy with neither date passes an upper bound";
  // With both ends open no date is checked, so the undated copy is back among the five.
  EXPECT_EQ(shown(std::nullopt, std::nullopt).size(), 5);
}

TEST_F(InventorySpreadsheetModelTest, FollowsTheStore) {
  const auto copy = copyOf(QStringLiteral("1-1"));
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  EXPECT_EQ(model.rowCount(), 1);
  copy->setIsTrashed(true);
  store_.save();
  // The save has already put the model into its loading state, so this waits for the new read and
  // doesn't return on the old rows.
  waitForRows(model);
  EXPECT_EQ(model.rowCount(), 0);
}

// The rows read after a store change are filtered and sorted with the read; a search typed while
// the read runs still applies to the rows it brings, and so do their totals.
TEST_F(InventorySpreadsheetModelTest, ASearchTypedWhileTheRowsAreReadAppliesToThem) {
  const auto police = copyOf(QStringLiteral("6000-1"), QStringLiteral("Police"));
  police->setPricePaid(Decimal(7));
  store_.save();
  Model model(store_.view, defaults_);
  waitForRows(model);
  const auto metro = copyOf(QStringLiteral("10001-1"), QStringLiteral("Metroliner"));
  metro->setPricePaid(Decimal(30));
  store_.save();
  // Confirms that the search below really is typed during the read. No events are processed after
  // the save, so the read can't have been delivered yet.
  ASSERT_TRUE(model.isLoading());
  model.setSearchText(QStringLiteral("metro"));
  waitForRows(model);
  EXPECT_EQ(ids(model), QList<ObjectID>{metro->objectID()});
  // The total is worked out from the filtered rows: 30 without the other copy's 7, and in USD
  // because neither price has a currency.
  EXPECT_EQ(model.totalPaid().text(), CurrencyFormatter::format(Decimal(30), QStringLiteral("USD")));
  // Clearing the search brings both copies back without another wait, so the read had kept the
  // rows the search was hiding. "10001" again sorts before "6000".
  model.setSearchText(QString());
  EXPECT_EQ(ids(model), (QList<ObjectID>{metro->objectID(), police->objectID()}));
}
