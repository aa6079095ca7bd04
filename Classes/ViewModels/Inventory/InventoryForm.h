#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"
#include "Model/OwnedItem.h"
#include "TypedNumber.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellworth {

class BrickSet;

// The values of a copy's form one by one, in the order of its stored values: those of every copy,
// then a set copy's own five.
enum class FormField {
  referenceID,
  acquisitionType,
  pricePaid,
  priceCurrency,
  acquisitionDate,
  source,
  overallCondition,
  isDisposed,
  disposalType,
  disposalDate,
  disposalPrice,
  disposalCurrency,
  disposalNotes,
  notes,
  completeness,
  boxCondition,
  instructionsCondition,
  builtStatus,
  stickerStatus,
};
using FormFields = QList<FormField>;

// The editable values of one owned copy as the editor's form holds them: enumerations as cases,
// prices as the text typed. A value the copy does not store (or no case of its field) is empty
// here (no case, a null date, an empty currency): the editor shows it empty and a save of other
// fields leaves it so.
struct InventoryForm {
  QString referenceID;
  std::optional<AcquisitionType> acquisitionType;
  QDateTime acquisitionDate;
  QString source;
  QString pricePaidText;
  QString priceCurrency;
  std::optional<OverallCondition> overallCondition;
  std::optional<SetCompleteness> completeness;
  std::optional<BoxCondition> boxCondition;
  std::optional<InstructionsCondition> instructionsCondition;
  std::optional<BuiltStatus> builtStatus;
  std::optional<StickerStatus> stickerStatus;
  bool isDisposed = false;
  std::optional<DisposalType> disposalType;
  QDateTime disposalDate;
  QString disposalPriceText;
  QString disposalCurrency;
  QString disposalNotes;
  QString notes;

  // The form of a stored copy, prices in the money form of `locale`.
  static InventoryForm load(const BrickSet& copy, const QLocale& locale);
  // Writes `fields` into the copy (see FormValues::writeShared), the conditions as their cases.
  void write(BrickSet& copy, const QLocale& locale, const FormFields& fields) const;

  // The nineteen values as they would be stored, in FormField order: prices as the number read.
  QStringList storedValues(const QLocale& locale) const;
  // Takes one value from `other`.
  void take(FormField field, const InventoryForm& other);
};

// The value rules the copy forms of sets and minifigures share.
namespace FormValues {
template <typename E>
std::optional<E> storedCase(const std::optional<QString>& stored) {
  return stored ? readCase<E>(*stored) : std::nullopt;
}
// A case as stored and in signatures: its raw value, empty for none.
template <typename E>
QString caseText(const std::optional<E>& value) {
  return value ? rawValue(*value) : QString();
}
template <typename E>
std::optional<QString> storedText(const std::optional<E>& value) {
  return value ? std::optional<QString>(rawValue(*value)) : std::nullopt;
}
std::optional<QString> noneWhenEmpty(const QString& text);
std::optional<QDateTime> noneWhenNull(const QDateTime& date);
// Dates to the second; empty for none.
QString dateSignature(const QDateTime& date);
// Typed texts may hold the separator "|": escaped, two different forms never give one signature.
QString escaped(QString text);
// The values every copy form has, each as text (dates to the second), in FormField order.
template <typename Form>
QStringList sharedSignature(const Form& form) {
  return {escaped(form.referenceID),           caseText(form.acquisitionType),
          escaped(form.pricePaidText),         escaped(form.priceCurrency),
          dateSignature(form.acquisitionDate), escaped(form.source),
          caseText(form.overallCondition),     form.isDisposed ? QStringLiteral("true") : QStringLiteral("false"),
          caseText(form.disposalType),         dateSignature(form.disposalDate),
          escaped(form.disposalPriceText),     escaped(form.disposalCurrency),
          escaped(form.disposalNotes),         escaped(form.notes)};
}
// The currency a form shows beside a stored price: its own, else the one every row shows a price
// without a currency in (CurrencyFormatter::fallbackCode); empty without a price or a currency.
QString shownCurrency(const std::optional<Decimal>& amount, const std::optional<QString>& currency);
// A stored price as the form holds it: the locale's money form of `currency` (empty for none).
QString priceText(const std::optional<Decimal>& amount, const QString& currency, const QLocale& locale);
// A typed price as stored: the number read (`TypedNumber`), as text; empty for none.
QString storedPrice(const QString& text, const QLocale& locale);
// The shared values as they would be stored, in FormField order: prices as the number read.
template <typename Form>
QStringList sharedStoredValues(const Form& form, const QLocale& locale) {
  QStringList values = sharedSignature(form);
  values[int(FormField::pricePaid)] = storedPrice(form.pricePaidText, locale);
  values[int(FormField::disposalPrice)] = storedPrice(form.disposalPriceText, locale);
  return values;
}
// The fields whose stored values differ between two forms.
FormFields changedFields(const QStringList& values, const QStringList& others);

template <typename Form>
void takeShared(Form& form, FormField field, const Form& other) {
  switch (field) {
    case FormField::referenceID: form.referenceID = other.referenceID; break;
    case FormField::acquisitionType: form.acquisitionType = other.acquisitionType; break;
    case FormField::pricePaid: form.pricePaidText = other.pricePaidText; break;
    case FormField::priceCurrency: form.priceCurrency = other.priceCurrency; break;
    case FormField::acquisitionDate: form.acquisitionDate = other.acquisitionDate; break;
    case FormField::source: form.source = other.source; break;
    case FormField::overallCondition: form.overallCondition = other.overallCondition; break;
    case FormField::isDisposed: form.isDisposed = other.isDisposed; break;
    case FormField::disposalType: form.disposalType = other.disposalType; break;
    case FormField::disposalDate: form.disposalDate = other.disposalDate; break;
    case FormField::disposalPrice: form.disposalPriceText = other.disposalPriceText; break;
    case FormField::disposalCurrency: form.disposalCurrency = other.disposalCurrency; break;
    case FormField::disposalNotes: form.disposalNotes = other.disposalNotes; break;
    case FormField::notes: form.notes = other.notes; break;
    default: break;
  }
}

// What a user's edit of a form brings with it, given the form before it: a copy the user disposes
// of is sold today unless its form holds how and when; a price typed beside no currency is in
// `preferredCurrency`. Only the user's own edits fill anything: a value the copy does not store
// stays empty through the saves of other fields.
template <typename Form>
void fillForEdit(Form& form, const Form& before, const QDateTime& now, const QString& preferredCurrency) {
  if (form.isDisposed && !before.isDisposed) {
    if (!form.disposalType) form.disposalType = DisposalType::sold;
    if (form.disposalDate.isNull()) form.disposalDate = now;
  }
  if (form.pricePaidText != before.pricePaidText && !form.pricePaidText.isEmpty() && form.priceCurrency.isEmpty())
    form.priceCurrency = preferredCurrency;
  if (form.disposalPriceText != before.disposalPriceText && !form.disposalPriceText.isEmpty() &&
      form.disposalCurrency.isEmpty())
    form.disposalCurrency = preferredCurrency;
}

// Writes the shared `fields` of a form into the item: empty texts as none, prices parsed in
// `locale`, the disposal values only while disposed (turned off, they are all cleared).
template <typename Form>
void writeShared(OwnedItem& item, const Form& form, const QLocale& locale, const FormFields& fields) {
  const auto price = [&](const QString& text) { return TypedNumber::read(text, locale); };
  for (const FormField field : fields) {
    switch (field) {
      case FormField::referenceID: item.setReferenceID(noneWhenEmpty(form.referenceID)); break;
      case FormField::acquisitionType: item.setAcquisitionType(storedText(form.acquisitionType)); break;
      case FormField::pricePaid: item.setPricePaid(price(form.pricePaidText)); break;
      case FormField::priceCurrency: item.setPriceCurrency(noneWhenEmpty(form.priceCurrency)); break;
      case FormField::acquisitionDate: item.setAcquisitionDate(noneWhenNull(form.acquisitionDate)); break;
      case FormField::source: item.setAcquisitionSource(noneWhenEmpty(form.source)); break;
      case FormField::overallCondition: item.setOverallCondition(storedText(form.overallCondition)); break;
      case FormField::isDisposed:
        item.setIsDisposed(form.isDisposed);
        if (!form.isDisposed) {
          item.setDisposalType(std::nullopt);
          item.setDisposalDate(std::nullopt);
          item.setDisposalPrice(std::nullopt);
          item.setDisposalCurrency(std::nullopt);
          item.setDisposalNotes(std::nullopt);
        }
        break;
      default: break;
    }
    if (!form.isDisposed) continue;
    switch (field) {
      case FormField::disposalType: item.setDisposalType(storedText(form.disposalType)); break;
      case FormField::disposalDate: item.setDisposalDate(noneWhenNull(form.disposalDate)); break;
      case FormField::disposalPrice: item.setDisposalPrice(price(form.disposalPriceText)); break;
      case FormField::disposalCurrency: item.setDisposalCurrency(noneWhenEmpty(form.disposalCurrency)); break;
      case FormField::disposalNotes: item.setDisposalNotes(noneWhenEmpty(form.disposalNotes)); break;
      default: break;
    }
  }
  if (fields.contains(FormField::notes)) item.setNotes(noneWhenEmpty(form.notes));
}
}  // namespace FormValues

// The currencies the price pickers offer, in order.
QStringList priceCurrencyCodes();

}  // namespace pellworth
