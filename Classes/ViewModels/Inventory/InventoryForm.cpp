#include "ViewModels/Inventory/InventoryForm.h"

#include "CurrencyFormatter.h"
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

QString priceText(const std::optional<Decimal>& amount, const QString& currency, const QLocale& locale) {
  return amount ? CurrencyFormatter::amountText(*amount, currency, locale) : QString();
}

QString storedPrice(const QString& text, const QLocale& locale) {
  const std::optional<Decimal> price = TypedNumber::read(text, locale);
  return price ? price->toString() : QString();
}

namespace {

bool noText(const std::optional<QString>& stored) { return !stored || stored->isEmpty(); }

}  // namespace

FormFields standIns(const OwnedItem& item) {
  FormFields missing;
  if (noCase<AcquisitionType>(item.acquisitionType())) missing.append(FormField::acquisitionType);
  if (noText(item.priceCurrency())) missing.append(FormField::priceCurrency);
  if (!item.acquisitionDate()) missing.append(FormField::acquisitionDate);
  if (noCase<OverallCondition>(item.overallCondition())) missing.append(FormField::overallCondition);
  if (item.isDisposed()) {
    if (noCase<DisposalType>(item.disposalType())) missing.append(FormField::disposalType);
    if (!item.disposalDate()) missing.append(FormField::disposalDate);
    if (noText(item.disposalCurrency())) missing.append(FormField::disposalCurrency);
  }
  return missing;
}

FormFields changedFields(const QStringList& values, const QStringList& others) {
  FormFields changed;
  for (int index = 0; index < values.size() && index < others.size(); ++index) {
    if (values[index] != others[index]) changed.append(FormField(index));
  }
  return changed;
}

}  // namespace FormValues

using namespace FormValues;

QStringList priceCurrencyCodes() {
  return {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("CAD"),
          QStringLiteral("AUD"), QStringLiteral("JPY"), QStringLiteral("CHF"), QStringLiteral("SEK"),
          QStringLiteral("DKK"), QStringLiteral("NOK")};
}

InventoryForm InventoryForm::load(const BrickSet& copy, const QString& preferredCurrency, const QDateTime& now,
                                  const QLocale& locale) {
  InventoryForm form;
  form.referenceID = copy.referenceID().value_or(QString());
  form.acquisitionType = storedCase(copy.acquisitionType(), AcquisitionType::unknown);
  form.acquisitionDate = copy.acquisitionDate().value_or(now);
  form.source = copy.acquisitionSource().value_or(QString());
  form.priceCurrency = noneWhenEmpty(copy.priceCurrency().value_or(QString())).value_or(preferredCurrency);
  form.pricePaidText = priceText(copy.pricePaid(), form.priceCurrency, locale);
  form.overallCondition = storedCase(copy.overallCondition(), OverallCondition::used);
  form.completeness = storedCase(copy.completeness(), SetCompleteness::unknown);
  form.boxCondition = storedCase(copy.boxCondition(), BoxCondition::good);
  form.instructionsCondition = storedCase(copy.instructionsCondition(), InstructionsCondition::good);
  form.builtStatus = storedCase(copy.builtStatus(), BuiltStatus::built);
  form.stickerStatus = storedCase(copy.stickerStatus(), StickerStatus::noStickers);
  form.isDisposed = copy.isDisposed();
  form.disposalType = storedCase(copy.disposalType(), DisposalType::sold);
  form.disposalDate = copy.disposalDate().value_or(now);
  form.disposalCurrency = noneWhenEmpty(copy.disposalCurrency().value_or(QString())).value_or(preferredCurrency);
  form.disposalPriceText = priceText(copy.disposalPrice(), form.disposalCurrency, locale);
  form.disposalNotes = copy.disposalNotes().value_or(QString());
  form.notes = copy.notes().value_or(QString());
  return form;
}

void InventoryForm::write(BrickSet& copy, const QLocale& locale, const FormFields& fields) const {
  writeFields(copy, locale, fields);
  // After the edits: a copy the user has just disposed has its disposal's stand-ins written too.
  writeFields(copy, locale, standIns(copy));
}

FormFields InventoryForm::standIns(const BrickSet& copy) {
  FormFields missing = FormValues::standIns(copy);
  if (noCase<SetCompleteness>(copy.completeness())) missing.append(FormField::completeness);
  if (noCase<BoxCondition>(copy.boxCondition())) missing.append(FormField::boxCondition);
  if (noCase<InstructionsCondition>(copy.instructionsCondition())) missing.append(FormField::instructionsCondition);
  if (noCase<BuiltStatus>(copy.builtStatus())) missing.append(FormField::builtStatus);
  if (noCase<StickerStatus>(copy.stickerStatus())) missing.append(FormField::stickerStatus);
  return missing;
}

void InventoryForm::writeFields(BrickSet& copy, const QLocale& locale, const FormFields& fields) const {
  writeShared(copy, *this, locale, fields);
  for (const FormField field : fields) {
    switch (field) {
      case FormField::completeness: copy.setCompleteness(rawValue(completeness)); break;
      case FormField::boxCondition: copy.setBoxCondition(rawValue(boxCondition)); break;
      case FormField::instructionsCondition: copy.setInstructionsCondition(rawValue(instructionsCondition)); break;
      case FormField::builtStatus: copy.setBuiltStatus(rawValue(builtStatus)); break;
      case FormField::stickerStatus: copy.setStickerStatus(rawValue(stickerStatus)); break;
      default: break;
    }
  }
}

QStringList InventoryForm::storedValues(const QLocale& locale) const {
  return sharedStoredValues(*this, locale)
         << rawValue(completeness) << rawValue(boxCondition) << rawValue(instructionsCondition) << rawValue(builtStatus)
         << rawValue(stickerStatus);
}

void InventoryForm::take(FormField field, const InventoryForm& other) {
  switch (field) {
    case FormField::completeness: completeness = other.completeness; break;
    case FormField::boxCondition: boxCondition = other.boxCondition; break;
    case FormField::instructionsCondition: instructionsCondition = other.instructionsCondition; break;
    case FormField::builtStatus: builtStatus = other.builtStatus; break;
    case FormField::stickerStatus: stickerStatus = other.stickerStatus; break;
    default: takeShared(*this, field, other); break;
  }
}

}  // namespace pellworth
