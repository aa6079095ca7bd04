/*
 * Carries one minifigure copy between its stored fields and the values an editor form holds.
 * Loading turns each absent text or date into an empty value, so the form itself needs no notion
 * of "not stored" for them. Writing first narrows the requested fields by where the copy came
 * from, then leaves the conversion back to the shared writer.
 */
#include "ViewModels/Minifigs/MinifigInstanceForm.h"

#include "Model/MinifigCollectionItem.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"

namespace pellworth {

using namespace FormValues;

MinifigInstanceForm MinifigInstanceForm::load(const MinifigCollectionItem& item, const QLocale& locale) {
  MinifigInstanceForm form;
  form.referenceID = item.referenceID().value_or(QString());
  form.acquisitionType = storedCase<AcquisitionType>(item.acquisitionType());
  form.acquisitionDate = item.acquisitionDate().value_or(QDateTime());
  form.source = item.acquisitionSource().value_or(QString());
  // The currency is settled before the price because the price text is formatted with it; the
  // disposal pair below keeps the same order.
  form.priceCurrency = shownCurrency(item.pricePaid(), item.priceCurrency());
  form.pricePaidText = priceText(item.pricePaid(), form.priceCurrency, locale);
  form.overallCondition = storedCase<OverallCondition>(item.overallCondition());
  form.isDisposed = item.isDisposed();
  form.disposalType = storedCase<DisposalType>(item.disposalType());
  form.disposalDate = item.disposalDate().value_or(QDateTime());
  form.disposalCurrency = shownCurrency(item.disposalPrice(), item.disposalCurrency());
  form.disposalPriceText = priceText(item.disposalPrice(), form.disposalCurrency, locale);
  form.disposalNotes = item.disposalNotes().value_or(QString());
  form.notes = item.notes().value_or(QString());
  return form;
}

void MinifigInstanceForm::write(MinifigCollectionItem& item, const QLocale& locale, const FormFields& fields) const {
  // A copy that came with an owned set follows that set: only its condition and notes are its own.
  const auto own = [&item](FormFields fields) {
    // Works on its own copy of the field set, so the caller's stays whole: notes and source
    // requested for a copy from a set become notes alone.
    if (MinifigCollectionListViewModel::cameFromSet(item))
      fields.removeIf(
          [](FormField field) { return field != FormField::overallCondition && field != FormField::notes; });
    return fields;
  };
  writeShared(item, *this, locale, own(fields));
}

}  // namespace pellworth
