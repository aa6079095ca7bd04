#include "ViewModels/Minifigs/MinifigInstanceForm.h"

#include "Model/MinifigCollectionItem.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"

namespace pellworth {

using namespace FormValues;

MinifigInstanceForm MinifigInstanceForm::load(const MinifigCollectionItem& item, const QString& preferredCurrency,
                                              const QDateTime& now) {
  MinifigInstanceForm form;
  form.referenceID = item.referenceID().value_or(QString());
  form.acquisitionType = storedCase(item.acquisitionType(), AcquisitionType::unknown);
  form.acquisitionDate = item.acquisitionDate().value_or(now);
  form.source = item.acquisitionSource().value_or(QString());
  form.pricePaidText = PriceText::format(item.pricePaid());
  form.priceCurrency = item.priceCurrency().value_or(preferredCurrency);
  form.overallCondition = fromRawValue<OverallCondition>(item.overallCondition().value_or(QString()));
  form.isDisposed = item.isDisposed();
  form.disposalType = storedCase(item.disposalType(), DisposalType::sold);
  form.disposalDate = item.disposalDate().value_or(now);
  form.disposalPriceText = PriceText::format(item.disposalPrice());
  form.disposalCurrency = item.disposalCurrency().value_or(preferredCurrency);
  form.disposalNotes = item.disposalNotes().value_or(QString());
  form.notes = item.notes().value_or(QString());
  return form;
}

void MinifigInstanceForm::write(MinifigCollectionItem& item, const QLocale& locale) const {
  // A copy that came with an owned set follows that set: only its condition and notes are its own.
  if (!MinifigCollectionListViewModel::cameFromSet(item)) {
    item.setReferenceID(noneWhenEmpty(referenceID));
    item.setAcquisitionType(acquisitionType);
    item.setAcquisitionDate(acquisitionDate);
    item.setAcquisitionSource(noneWhenEmpty(source));
    item.setPricePaid(PriceText::parse(pricePaidText, locale));
    item.setPriceCurrency(noneWhenEmpty(priceCurrency));
    item.setIsDisposed(isDisposed);
    item.setDisposalType(isDisposed ? std::optional<QString>(rawValue(disposalType)) : std::nullopt);
    item.setDisposalDate(isDisposed ? std::optional<QDateTime>(disposalDate) : std::nullopt);
    item.setDisposalPrice(isDisposed ? PriceText::parse(disposalPriceText, locale) : std::nullopt);
    item.setDisposalCurrency(isDisposed ? noneWhenEmpty(disposalCurrency) : std::nullopt);
    item.setDisposalNotes(isDisposed ? noneWhenEmpty(disposalNotes) : std::nullopt);
  }
  if (overallCondition) item.setOverallCondition(rawValue(*overallCondition));
  item.setNotes(noneWhenEmpty(notes));
}

QString MinifigInstanceForm::changeKey() const { return sharedSignature(*this).join(u'|'); }

}  // namespace pellworth
