#include "ViewModels/Inventory/InventoryForm.h"

#include "Model/BrickSet.h"

namespace pellworth {

namespace FormValues {

std::optional<QString> noneWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString dateSignature(const QDateTime& date) { return date.toUTC().toString(Qt::ISODate); }

QString escaped(QString text) {
  return text.replace(u'\\', QStringLiteral("\\\\")).replace(u'|', QStringLiteral("\\|"));
}

}  // namespace FormValues

using namespace FormValues;

QStringList priceCurrencyCodes() {
  return {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("CAD"),
          QStringLiteral("AUD"), QStringLiteral("JPY"), QStringLiteral("CHF"), QStringLiteral("SEK"),
          QStringLiteral("DKK"), QStringLiteral("NOK")};
}

PriceText::State PriceText::validate(const QString& text, const QLocale& locale) {
  return TypedNumber::validate(text, locale);
}

std::optional<Decimal> PriceText::parse(const QString& text, const QLocale& locale) {
  return TypedNumber::read(text, locale);
}

QString PriceText::format(const std::optional<Decimal>& amount) { return amount ? amount->toString() : QString(); }

InventoryForm InventoryForm::load(const BrickSet& copy, const QString& preferredCurrency, const QDateTime& now) {
  InventoryForm form;
  form.referenceID = copy.referenceID().value_or(QString());
  form.acquisitionType = storedCase(copy.acquisitionType(), AcquisitionType::unknown);
  form.acquisitionDate = copy.acquisitionDate().value_or(now);
  form.source = copy.acquisitionSource().value_or(QString());
  form.pricePaidText = PriceText::format(copy.pricePaid());
  form.priceCurrency = copy.priceCurrency().value_or(preferredCurrency);
  form.overallCondition = fromRawValue<OverallCondition>(copy.overallCondition().value_or(QString()));
  form.completeness = storedCase(copy.completeness(), SetCompleteness::unknown);
  form.boxCondition = storedCase(copy.boxCondition(), BoxCondition::good);
  form.instructionsCondition = storedCase(copy.instructionsCondition(), InstructionsCondition::good);
  form.builtStatus = storedCase(copy.builtStatus(), BuiltStatus::built);
  form.stickerStatus = storedCase(copy.stickerStatus(), StickerStatus::noStickers);
  form.isDisposed = copy.isDisposed();
  form.disposalType = storedCase(copy.disposalType(), DisposalType::sold);
  form.disposalDate = copy.disposalDate().value_or(now);
  form.disposalPriceText = PriceText::format(copy.disposalPrice());
  form.disposalCurrency = copy.disposalCurrency().value_or(preferredCurrency);
  form.disposalNotes = copy.disposalNotes().value_or(QString());
  form.notes = copy.notes().value_or(QString());
  return form;
}

void InventoryForm::write(BrickSet& copy, const QLocale& locale) const {
  copy.setReferenceID(noneWhenEmpty(referenceID));
  copy.setAcquisitionType(acquisitionType);
  copy.setAcquisitionDate(acquisitionDate);
  copy.setAcquisitionSource(noneWhenEmpty(source));
  copy.setPricePaid(PriceText::parse(pricePaidText, locale));
  copy.setPriceCurrency(noneWhenEmpty(priceCurrency));
  if (overallCondition) copy.setOverallCondition(rawValue(*overallCondition));
  copy.setCompleteness(rawValue(completeness));
  copy.setBoxCondition(rawValue(boxCondition));
  copy.setInstructionsCondition(rawValue(instructionsCondition));
  copy.setBuiltStatus(rawValue(builtStatus));
  copy.setStickerStatus(rawValue(stickerStatus));
  copy.setIsDisposed(isDisposed);
  copy.setDisposalType(isDisposed ? std::optional<QString>(rawValue(disposalType)) : std::nullopt);
  copy.setDisposalDate(isDisposed ? std::optional<QDateTime>(disposalDate) : std::nullopt);
  copy.setDisposalPrice(isDisposed ? PriceText::parse(disposalPriceText, locale) : std::nullopt);
  copy.setDisposalCurrency(isDisposed ? noneWhenEmpty(disposalCurrency) : std::nullopt);
  copy.setDisposalNotes(isDisposed ? noneWhenEmpty(disposalNotes) : std::nullopt);
  copy.setNotes(noneWhenEmpty(notes));
}

QString InventoryForm::changeSignature() const {
  return (sharedSignature(*this) << rawValue(completeness) << rawValue(boxCondition) << rawValue(instructionsCondition)
                                 << rawValue(builtStatus) << rawValue(stickerStatus))
      .join(u'|');
}

}  // namespace pellworth
