/*
 * Narrows, orders and totals the spreadsheet's rows in memory, without reading the store.
 * Filtering keeps the incoming order, which the stable sort then uses for ties. Totals are built
 * from whatever rows are handed in, so passing the filtered list gives the filtered sums. Missing
 * values have a fixed place in each order: dates, amounts and years sort low, condition and built
 * status high.
 */
#include "ViewModels/Inventory/InventoryFilters.h"

#include "CurrencyFormatter.h"

#include <QCollator>
#include <QMap>

#include <algorithm>

namespace pellworth {

QList<InventoryStatus::Option> InventoryStatus::options() {
  return {{kAll, QStringLiteral("inventory.filter.all"), QStringLiteral("tray.2")},
          {kInStock, QStringLiteral("inventory.filter.inStock"), QStringLiteral("checkmark.circle")},
          {kDisposed, QStringLiteral("inventory.filter.disposed"), QStringLiteral("arrow.right.circle")}};
}

std::optional<QDateTime> InventoryFilters::referenceDate(const SpreadsheetRow& row) {
  return row.acquisitionDate ? row.acquisitionDate : row.dateAdded;
}

bool InventoryFilters::keeps(const SpreadsheetRow& row) const {
  if (status == InventoryStatus::kInStock && row.isDisposed) return false;
  if (status == InventoryStatus::kDisposed && !row.isDisposed) return false;
  if (!searchText.isEmpty()) {
    const QString needle = searchText.toLower();
    // A match in either field is enough.
    if (!row.setNumber.toLower().contains(needle) && !row.name.toLower().contains(needle)) return false;
  }
  const std::optional<QDateTime> date = referenceDate(row);
  // Midnight at the start of `from` still passes.
  if (from && (!date || *date < from->startOfDay())) return false;
  // With `to` at 31 March the bound is 1 April 00:00, so a copy dated 31 March 23:59 is kept.
  // Comparing with the start of `to` itself would lose that whole day.
  if (to && date && *date >= to->addDays(1).startOfDay()) return false;
  return true;
}

QList<SpreadsheetRow> InventoryFilters::apply(const QList<SpreadsheetRow>& rows) const {
  QList<SpreadsheetRow> kept;
  kept.reserve(rows.size());
  for (const SpreadsheetRow& row : rows) {
    if (keeps(row)) kept.append(row);
  }
  return kept;
}

namespace {

// Needs nothing but `<`, so years, dates and optional amounts share it; gives -1, 0 or 1.
template <typename T>
int compareValues(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Stands in for a missing date: such rows come first ascending and last descending.
const QDateTime& distantPast() {
  static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
  return past;
}

int compareDates(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
  return compareValues(a.value_or(distantPast()), b.value_or(distantPast()));
}

// Exact, at any size; a copy without an amount sorts below every amount.
int compareAmounts(const std::optional<Decimal>& a, const std::optional<Decimal>& b) { return compareValues(a, b); }

int compareRaw(const std::optional<QString>& a, const std::optional<QString>& b) {
  // A missing text compares as "zzz", after one such as "new", so it comes last ascending and
  // first descending, the reverse of missing dates and amounts.
  const QString missing = QStringLiteral("zzz");
  return a.value_or(missing).compare(b.value_or(missing));
}

}  // namespace

void sortSpreadsheetRows(QList<SpreadsheetRow>& rows, SpreadsheetSortColumn column, bool ascending) {
  // Built once per sort and shared by the comparisons. Names that differ just in case tie and keep
  // their incoming order.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto compare = [&](const SpreadsheetRow& a, const SpreadsheetRow& b) {
    switch (column) {
      // Compared as text, not as a number: "10030" comes before "6080" because "1" is below "6".
      case SpreadsheetSortColumn::setNumber: return a.setNumber.compare(b.setNumber);
      case SpreadsheetSortColumn::name: return collator.compare(a.name, b.name);
      case SpreadsheetSortColumn::year: return compareValues(a.year, b.year);
      case SpreadsheetSortColumn::condition: return compareRaw(a.overallCondition, b.overallCondition);
      case SpreadsheetSortColumn::built: return compareRaw(a.builtStatus, b.builtStatus);
      case SpreadsheetSortColumn::paid: return compareAmounts(a.pricePaid, b.pricePaid);
      case SpreadsheetSortColumn::disposed: return compareAmounts(a.disposalPrice, b.disposalPrice);
      case SpreadsheetSortColumn::acquired: return compareDates(a.acquisitionDate, b.acquisitionDate);
      case SpreadsheetSortColumn::disposedDate: return compareDates(a.disposalDate, b.disposalDate);
      case SpreadsheetSortColumn::added: return compareDates(a.dateAdded, b.dateAdded);
    }
    return 0;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const SpreadsheetRow& a, const SpreadsheetRow& b) {
    const int order = compare(a, b);
    // Descending flips the test instead of reversing the sorted list. Equal rows give false both
    // ways, so ties keep their order in either direction, and the ordering stays strict as
    // `std::stable_sort` requires.
    return ascending ? order < 0 : order > 0;
  });
}

CurrencyTotals CurrencyTotals::of(const QList<SpreadsheetRow>& rows, bool disposal) {
  QMap<QString, Decimal> sums;
  for (const SpreadsheetRow& row : rows) {
    const std::optional<Decimal>& amount = disposal ? row.disposalPrice : row.pricePaid;
    // Tested before the currency, so a row with a code but no amount adds no entry.
    if (!amount) continue;
    const std::optional<QString>& code = disposal ? row.disposalCurrency : row.priceCurrency;
    // Paid amounts of 10 in USD, 5 without a code and 3 in EUR give EUR 3 and USD 15.
    sums[code.value_or(QStringLiteral("USD"))] += *amount;
  }
  CurrencyTotals totals;
  // QMap walks its keys in ascending order, which gives `sums` its promised order.
  for (auto it = sums.cbegin(); it != sums.cend(); ++it) totals.sums.append({it.key(), it.value()});
  return totals;
}

bool CurrencyTotals::isZero() const {
  return std::all_of(sums.cbegin(), sums.cend(), [](const auto& sum) { return sum.second.isZero(); });
}

QString CurrencyTotals::text() const {
  QStringList parts;
  for (const auto& [code, sum] : sums) {
    // Skips the same sums that `isZero` tests, so no part remains exactly when `isZero` is true.
    if (!sum.isZero()) parts.append(CurrencyFormatter::format(sum, code));
  }
  return parts.join(QStringLiteral(" + "));
}

}  // namespace pellworth
