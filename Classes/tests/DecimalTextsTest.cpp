#include "CurrencyFormatter.h"
#include "Decimal.h"
#include "PriceLabel.h"
#include "ScopedDefaultLocale.h"
#include "ViewModels/Inventory/InventoryFilters.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "Views/PriceGuide/AggregateStatsGrid.h"
#include "Views/PriceGuide/PriceGuideTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellworth {
namespace {

Decimal dec(const QString& text) { return *Decimal::fromString(text); }

QString digitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') digits += c;
  }
  return digits;
}

// Every text made from a stored amount or percent, for values a double cannot hold: each prints
// the decimal's own whole digits and its sign, never a zero, "inf" or the digits of another value.
TEST(DecimalTexts, EveryFormatterPrintsADecimalBeyondADoublesRangeWhole) {
  const test::ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    const char* name;
    std::function<QString(const Decimal&)> format;
    int decimals;  // zeros after the whole digits
  } formatters[] = {
      {"growth", [](const Decimal& value) { return PriceGuideTexts::growthText(value); }, 1},
      {"currency", [](const Decimal& value) { return CurrencyFormatter::format(value, QStringLiteral("USD")); }, 2},
      {"currency in a locale",
       [](const Decimal& value) {
         return CurrencyFormatter::format(value, QStringLiteral("KWD"), QLocale(QLocale::German, QLocale::Germany));
       },
       3},
      {"price field",
       [](const Decimal& value) { return CurrencyFormatter::amountText(value, QStringLiteral("USD"), QLocale()); }, 2},
      {"spreadsheet total", [](const Decimal& value) { return CurrencyTotals{{{QStringLiteral("EUR"), value}}}.text(); },
       2},
      {"price label", [](const Decimal& value) { return PriceLabel(value, QStringLiteral("GBP")).text(); }, 2},
      {"price guide statistic",
       [](const Decimal& value) {
         AggregateStatsGrid::Values values;
         values.currency = QStringLiteral("JPY");
         values.maxPrice = value;
         return AggregateStatsGrid(values).amountTexts().last();
       },
       0},
  };
  const struct {
    QString value;
    QString wholeDigits;
  } values[] = {
      {"1e400", "1" + QString(400, u'0')},
      {"-1.234567890123456789012345678901234e400", "1234567890123456789012345678901234" + QString(367, u'0')},
      {"9999999999999999999999999999999999e6144", QString(34, u'9') + QString(6144, u'0')},  // the largest
  };
  for (const auto& formatter : formatters) {
    for (const auto& value : values) {
      const Decimal amount = dec(value.value);
      const QString text = formatter.format(amount);
      const QString where = QString::fromLatin1(formatter.name) + u' ' + value.value;
      EXPECT_EQ(digitsOf(text), value.wholeDigits + QString(formatter.decimals, u'0')) << where.toStdString();
      EXPECT_EQ(text.contains(u'-'), amount.isNegative()) << where.toStdString();
      EXPECT_FALSE(text.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << where.toStdString();
    }
  }
}

// Sorting by what was paid orders amounts exactly, also beyond a double's range and where two
// amounts differ only beyond a double's digits; copies without an amount come first.
TEST(DecimalTexts, SpreadsheetSortOrdersAmountsExactly) {
  const QStringList ascending{"-1e400", "-3", "0", "0.1000000000000000000000000000000001",
                              "0.1000000000000000000000000000000002", "1e300", "1e400", "5e400"};
  QList<SpreadsheetRow> rows;
  for (qsizetype i = ascending.size() - 1; i >= 0; --i) {
    SpreadsheetRow row;
    row.name = ascending[i];
    row.pricePaid = dec(ascending[i]);
    rows.append(row);
  }
  SpreadsheetRow unpaid;
  unpaid.name = QStringLiteral("none");
  rows.insert(3, unpaid);
  sortSpreadsheetRows(rows, SpreadsheetSortColumn::paid, true);
  QStringList sorted;
  for (const SpreadsheetRow& row : rows) sorted.append(row.name);
  EXPECT_EQ(sorted, QStringList{"none"} + ascending);
}

}  // namespace
}  // namespace pellworth
