#pragma once

#include "Decimal.h"
#include "ObjectStore/ObjectID.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// One owned copy as the inventory spreadsheet reads it, taken from the store once per change.
struct SpreadsheetRow {
  ObjectID id;
  QString setNumber;  // stored form; "" without a catalog set or number
  QString name;
  int year = 0;
  std::optional<QString> overallCondition;
  std::optional<QString> builtStatus;
  std::optional<Decimal> pricePaid;
  std::optional<QString> priceCurrency;
  std::optional<QDateTime> acquisitionDate;
  bool isDisposed = false;
  std::optional<QString> disposalType;
  std::optional<Decimal> disposalPrice;
  std::optional<QString> disposalCurrency;
  std::optional<QDateTime> disposalDate;
  std::optional<QDateTime> dateAdded;
};

// The status filter's stored values ("inventoryStatusFilter"); any other text keeps every copy.
namespace InventoryStatus {
inline const QString kAll = QStringLiteral("all");
inline const QString kInStock = QStringLiteral("inStock");
inline const QString kDisposed = QStringLiteral("disposed");

struct Option {
  QString id;
  QString key;     // the row title's localisation key
  QString symbol;  // the row's icon name
};
QList<Option> options();
}  // namespace InventoryStatus

// The spreadsheet's three filters, combined with AND; an unset one lets every copy through.
struct InventoryFilters {
  QString status = InventoryStatus::kAll;
  QString searchText;  // not trimmed; matched lower-cased in the set number and name
  std::optional<QDate> from;
  std::optional<QDate> to;

  // A copy's reference date: acquired, else added.
  static std::optional<QDateTime> referenceDate(const SpreadsheetRow& row);
  // From the start of `from` and before the start of the day after `to`, in local time. A copy
  // with neither date fails a lower bound and passes an upper one.
  bool keeps(const SpreadsheetRow& row) const;
  QList<SpreadsheetRow> apply(const QList<SpreadsheetRow>& rows) const;
};

// The spreadsheet's row orders. Ties keep the order the rows came in.
enum class SpreadsheetSortColumn {
  setNumber,
  name,
  year,
  condition,
  built,
  paid,
  disposed,
  acquired,
  disposedDate,
  added
};
void sortSpreadsheetRows(QList<SpreadsheetRow>& rows, SpreadsheetSortColumn column, bool ascending);

// Money summed per currency (a missing code counts as "USD", the formatter's default), never
// added across currencies.
struct CurrencyTotals {
  QList<std::pair<QString, Decimal>> sums;  // by code, codes ascending

  static CurrencyTotals of(const QList<SpreadsheetRow>& rows, bool disposal);
  // Whether every sum is zero (or there is none): the total is not shown.
  bool isZero() const;
  // Each non-zero sum in its currency, joined with " + ".
  QString text() const;
};

}  // namespace pellworth
