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
// cases, prices as the text typed; a value the copy does not store is empty (see InventoryForm).
struct MinifigInstanceForm {
  QString referenceID;
  std::optional<AcquisitionType> acquisitionType;
  QDateTime acquisitionDate;
  QString source;
  QString pricePaidText;
  QString priceCurrency;
  std::optional<OverallCondition> overallCondition;
  bool isDisposed = false;
  std::optional<DisposalType> disposalType;
  QDateTime disposalDate;
  QString disposalPriceText;
  QString disposalCurrency;
  QString disposalNotes;
  QString notes;

  // The form of a stored copy, prices in the money form of `locale`.
  static MinifigInstanceForm load(const MinifigCollectionItem& item, const QLocale& locale);
  // Writes `fields` into the copy (see FormValues::writeShared); of a copy from a set, only its
  // condition and notes.
  void write(MinifigCollectionItem& item, const QLocale& locale, const FormFields& fields) const;

  // The fourteen values as they would be stored, in FormField order.
  QStringList storedValues(const QLocale& locale) const { return FormValues::sharedStoredValues(*this, locale); }
  // Takes one value from `other`.
  void take(FormField field, const MinifigInstanceForm& other) { FormValues::takeShared(*this, field, other); }
};

}  // namespace pellworth
