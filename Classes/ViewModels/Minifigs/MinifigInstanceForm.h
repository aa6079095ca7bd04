#pragma once

#include "CollectionEnums.h"
#include "ViewModels/Inventory/InventoryForm.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace pellworth {

class MinifigCollectionItem;

// The editable values of one minifigure copy as its editor's form holds them: enumerations as
// cases, prices as the text typed, dates always present.
struct MinifigInstanceForm {
  QString referenceID;
  AcquisitionType acquisitionType = AcquisitionType::unknown;
  QDateTime acquisitionDate;
  QString source;
  QString pricePaidText;
  QString priceCurrency = QStringLiteral("USD");
  OverallCondition overallCondition = OverallCondition::used;
  bool isDisposed = false;
  DisposalType disposalType = DisposalType::sold;
  QDateTime disposalDate;
  QString disposalPriceText;
  QString disposalCurrency = QStringLiteral("USD");
  QString disposalNotes;
  QString notes;

  // The form of a stored copy: missing or unknown stored values take their fallbacks (dates:
  // `now`; currencies: `preferredCurrency`; condition: used unless "new"), prices in the money
  // form of `locale`.
  static MinifigInstanceForm load(const MinifigCollectionItem& item, const QString& preferredCurrency,
                                  const QDateTime& now, const QLocale& locale);
  // Writes `fields` into the copy (see FormValues::writeShared), then the fallbacks the form shows
  // for the copy's missing values (FormValues::standIns); of a copy from a set, only its condition
  // and notes.
  void write(MinifigCollectionItem& item, const QLocale& locale, const FormFields& fields) const;

  // The fourteen values as they would be stored, in FormField order.
  QStringList storedValues(const QLocale& locale) const { return FormValues::sharedStoredValues(*this, locale); }
  // Takes one value from `other`.
  void take(FormField field, const MinifigInstanceForm& other) { FormValues::takeShared(*this, field, other); }
};

}  // namespace pellworth
