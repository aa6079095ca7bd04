/*
 * Converts a set copy between its stored values and the editor's form, and compares two forms
 * field by field. `load` fills the form, `storedValues` turns it into a list of texts,
 * `changedFields` compares two such lists, and `write` or `take` then handles the fields found. A
 * position in the list is the number of its FormField, so the enum and the lists must keep the
 * same order. Nothing here saves: `write` just sets values on the object.
 */
#include "ViewModels/Inventory/InventoryForm.h"

#include "CurrencyFormatter.h"
#include "Model/BrickSet.h"

namespace pellworth {

namespace FormValues {

std::optional<QString> noneWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QDateTime> noneWhenNull(const QDateTime& date) {
  return date.isNull() ? std::nullopt : std::optional<QDateTime>(date);
}

// UTC makes one moment in two time zones equal: 10:00 at +02:00 and 08:00 UTC both end in
// "T08:00:00Z". Milliseconds are dropped, so a difference below a second is no change.
QString dateSignature(const QDateTime& date) { return date.isNull() ? QString() : date.toUTC().toString(Qt::ISODate); }

QString escaped(QString text) {
  // Backslashes go first: "a|b" becomes "a\|b". In the other order the backslash added for the bar
  // would itself be doubled.
  return text.replace(u'\\', QStringLiteral("\\\\")).replace(u'|', QStringLiteral("\\|"));
}

// Read as the lists read it, so a stored "eur" is the EUR the pop-up offers.
QString shownCurrency(const std::optional<Decimal>& amount, const std::optional<QString>& currency) {
  // A code that `storedCode` turns into nothing is treated as missing. Without an amount the
  // result then stays empty, which lets `fillForEdit` put in the preferred currency once a price
  // is typed.
  if (const QString code = CurrencyFormatter::storedCode(currency.value_or(QString())); !code.isEmpty()) return code;
  return amount ? CurrencyFormatter::fallbackCode() : QString();
}

QString priceText(const std::optional<Decimal>& amount, const QString& currency, const QLocale& locale) {
  return amount ? CurrencyFormatter::amountText(*amount, currency, locale) : QString();
}

QString storedPrice(const QString& text, const QLocale& locale) {
  // Comparing the number read, not the text, means that retyping a price in another form of the
  // same number is no change. Text that reads as no number gives the same empty value as a cleared
  // field.
  const std::optional<Decimal> price = TypedNumber::read(text, locale);
  return price ? price->toString() : QString();
}

FormFields changedFields(const QStringList& values, const QStringList& others) {
  FormFields changed;
  // The index becomes the field: a difference at 2 is `pricePaid`, one at 13 is `notes`. Values
  // beyond the end of the shorter list are not compared.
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

InventoryForm InventoryForm::load(const BrickSet& copy, const QLocale& locale) {
  InventoryForm form;
  form.referenceID = copy.referenceID().value_or(QString());
  form.acquisitionType = storedCase<AcquisitionType>(copy.acquisitionType());
  form.acquisitionDate = copy.acquisitionDate().value_or(QDateTime());
  form.source = copy.acquisitionSource().value_or(QString());
  // Set before the price text, which is formatted for this currency; the disposal pair below keeps
  // the same order.
  form.priceCurrency = shownCurrency(copy.pricePaid(), copy.priceCurrency());
  form.pricePaidText = priceText(copy.pricePaid(), form.priceCurrency, locale);
  form.overallCondition = storedCase<OverallCondition>(copy.overallCondition());
  form.completeness = storedCase<SetCompleteness>(copy.completeness());
  form.boxCondition = storedCase<BoxCondition>(copy.boxCondition());
  form.instructionsCondition = storedCase<InstructionsCondition>(copy.instructionsCondition());
  form.builtStatus = storedCase<BuiltStatus>(copy.builtStatus());
  form.stickerStatus = storedCase<StickerStatus>(copy.stickerStatus());
  form.isDisposed = copy.isDisposed();
  form.disposalType = storedCase<DisposalType>(copy.disposalType());
  form.disposalDate = copy.disposalDate().value_or(QDateTime());
  form.disposalCurrency = shownCurrency(copy.disposalPrice(), copy.disposalCurrency());
  form.disposalPriceText = priceText(copy.disposalPrice(), form.disposalCurrency, locale);
  form.disposalNotes = copy.disposalNotes().value_or(QString());
  form.notes = copy.notes().value_or(QString());
  return form;
}

void InventoryForm::write(BrickSet& copy, const QLocale& locale, const FormFields& fields) const {
  // Writes the fields every copy has, including the clearing of disposal values; the switch below
  // adds the five of a set.
  writeShared(copy, *this, locale, fields);
  for (const FormField field : fields) {
    switch (field) {
      case FormField::completeness: copy.setCompleteness(storedText(completeness)); break;
      case FormField::boxCondition: copy.setBoxCondition(storedText(boxCondition)); break;
      case FormField::instructionsCondition: copy.setInstructionsCondition(storedText(instructionsCondition)); break;
      case FormField::builtStatus: copy.setBuiltStatus(storedText(builtStatus)); break;
      case FormField::stickerStatus: copy.setStickerStatus(storedText(stickerStatus)); break;
      // A shared field, already written above.
      default: break;
    }
  }
}

QStringList InventoryForm::storedValues(const QLocale& locale) const {
  // These five follow the fourteen shared values, so `completeness` lands at 14 and
  // `stickerStatus` at 18, their numbers in FormField. A new value must be added at the same place
  // in both.
  return sharedStoredValues(*this, locale)
         << caseText(completeness) << caseText(boxCondition) << caseText(instructionsCondition) << caseText(builtStatus)
         << caseText(stickerStatus);
}

void InventoryForm::take(FormField field, const InventoryForm& other) {
  switch (field) {
    case FormField::completeness: completeness = other.completeness; break;
    case FormField::boxCondition: boxCondition = other.boxCondition; break;
    case FormField::instructionsCondition: instructionsCondition = other.instructionsCondition; break;
    case FormField::builtStatus: builtStatus = other.builtStatus; break;
    case FormField::stickerStatus: stickerStatus = other.stickerStatus; break;
    // The shared fields. A price is taken as its text, so the form shows it just as `other` holds
    // it.
    default: takeShared(*this, field, other); break;
  }
}

}  // namespace pellworth
