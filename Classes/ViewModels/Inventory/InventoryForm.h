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
// prices as the text typed, dates always present.
struct InventoryForm {
  QString referenceID;
  AcquisitionType acquisitionType = AcquisitionType::unknown;
  QDateTime acquisitionDate;
  QString source;
  QString pricePaidText;
  QString priceCurrency = QStringLiteral("USD");
  OverallCondition overallCondition = OverallCondition::used;
  SetCompleteness completeness = SetCompleteness::unknown;
  BoxCondition boxCondition = BoxCondition::good;
  InstructionsCondition instructionsCondition = InstructionsCondition::good;
  BuiltStatus builtStatus = BuiltStatus::built;
  StickerStatus stickerStatus = StickerStatus::noStickers;
  bool isDisposed = false;
  DisposalType disposalType = DisposalType::sold;
  QDateTime disposalDate;
  QString disposalPriceText;
  QString disposalCurrency = QStringLiteral("USD");
  QString disposalNotes;
  QString notes;

  // The form of a stored copy: missing or unknown stored values take their fallbacks (dates:
  // `now`; currencies: `preferredCurrency`; overall condition: used unless "new"), prices in the
  // money form of `locale`.
  static InventoryForm load(const BrickSet& copy, const QString& preferredCurrency, const QDateTime& now,
                            const QLocale& locale);
  // Writes `fields` into the copy (see FormValues::writeShared), the conditions as their cases,
  // then the fallbacks the form shows for the copy's missing values (see FormValues::standIns).
  void write(BrickSet& copy, const QLocale& locale, const FormFields& fields) const;

  // The nineteen values as they would be stored, in FormField order: prices as the number read.
  QStringList storedValues(const QLocale& locale) const;
  // Takes one value from `other`.
  void take(FormField field, const InventoryForm& other);
  // The copy's fields whose stored values are missing or none the field takes (see
  // FormValues::standIns), its conditions included.
  static FormFields standIns(const BrickSet& copy);

 private:
  void writeFields(BrickSet& copy, const QLocale& locale, const FormFields& fields) const;
};

// The value rules the copy forms of sets and minifigures share.
namespace FormValues {
template <typename E>
E storedCase(const std::optional<QString>& stored, E fallback) {
  return stored ? readCase<E>(*stored).value_or(fallback) : fallback;
}
std::optional<QString> noneWhenEmpty(const QString& text);
// Dates to the second.
QString dateSignature(const QDateTime& date);
// Typed texts may hold the separator "|": escaped, two different forms never give one signature.
QString escaped(QString text);
// The values every copy form has, each as text (dates to the second), in FormField order.
template <typename Form>
QStringList sharedSignature(const Form& form) {
  return {escaped(form.referenceID),           rawValue(form.acquisitionType),
          escaped(form.pricePaidText),         escaped(form.priceCurrency),
          dateSignature(form.acquisitionDate), escaped(form.source),
          rawValue(form.overallCondition),     form.isDisposed ? QStringLiteral("true") : QStringLiteral("false"),
          rawValue(form.disposalType),         dateSignature(form.disposalDate),
          escaped(form.disposalPriceText),     escaped(form.disposalCurrency),
          escaped(form.disposalNotes),         escaped(form.notes)};
}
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

// The shared fields whose stored value is missing or none the field takes: the form shows its
// fallback there, and a save stores that fallback with the user's edit, so that what the editor
// showed is what the copy holds. Read at the save from the item as it is then: a value stored
// elsewhere meanwhile is no stand-in and is kept. The disposal's only while the item is disposed.
FormFields standIns(const OwnedItem& item);
// Whether a stored text is missing or names no case of E.
template <typename E>
bool noCase(const std::optional<QString>& stored) {
  return !stored || !readCase<E>(*stored);
}

// Writes the shared `fields` of a form into the item: empty texts as none, prices parsed in
// `locale`, the disposal values only while disposed (turned off, they are all cleared).
template <typename Form>
void writeShared(OwnedItem& item, const Form& form, const QLocale& locale, const FormFields& fields) {
  const auto price = [&](const QString& text) { return TypedNumber::read(text, locale); };
  for (const FormField field : fields) {
    switch (field) {
      case FormField::referenceID: item.setReferenceID(noneWhenEmpty(form.referenceID)); break;
      case FormField::acquisitionType: item.setAcquisitionType(form.acquisitionType); break;
      case FormField::pricePaid: item.setPricePaid(price(form.pricePaidText)); break;
      case FormField::priceCurrency: item.setPriceCurrency(noneWhenEmpty(form.priceCurrency)); break;
      case FormField::acquisitionDate: item.setAcquisitionDate(form.acquisitionDate); break;
      case FormField::source: item.setAcquisitionSource(noneWhenEmpty(form.source)); break;
      case FormField::overallCondition: item.setOverallCondition(rawValue(form.overallCondition)); break;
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
      case FormField::disposalType: item.setDisposalType(rawValue(form.disposalType)); break;
      case FormField::disposalDate: item.setDisposalDate(form.disposalDate); break;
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
