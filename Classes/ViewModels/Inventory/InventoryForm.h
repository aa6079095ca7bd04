#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"
#include "TypedNumber.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellworth {

class BrickSet;

// The editable values of one owned copy as the editor's form holds them: enumerations as cases,
// prices as the text typed, dates always present.
struct InventoryForm {
  QString referenceID;
  AcquisitionType acquisitionType = AcquisitionType::unknown;
  QDateTime acquisitionDate;
  QString source;
  QString pricePaidText;
  QString priceCurrency = QStringLiteral("USD");
  // None while the copy holds no known condition; saving then leaves the stored value as it is.
  std::optional<OverallCondition> overallCondition;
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
  // `now`; currencies: `preferredCurrency`; overall condition: none unless "new" or "used").
  static InventoryForm load(const BrickSet& copy, const QString& preferredCurrency, const QDateTime& now);
  // Writes every value into the copy: empty texts as none, prices parsed in `locale`, the
  // disposal values only while disposed.
  void write(BrickSet& copy, const QLocale& locale) const;

  // The nineteen values as one text; any edit changes it, dates to the second.
  QString changeSignature() const;
};

// The value rules the copy forms of sets and minifigures share.
namespace FormValues {
template <typename E>
E storedCase(const std::optional<QString>& stored, E fallback) {
  return stored ? fromRawValue<E>(*stored).value_or(fallback) : fallback;
}
std::optional<QString> noneWhenEmpty(const QString& text);
// Dates to the second.
QString dateSignature(const QDateTime& date);
// Typed texts may hold the separator "|": escaped, two different forms never give one signature.
QString escaped(QString text);
// The values every copy form has, each as text, for its change signature.
template <typename Form>
QStringList sharedSignature(const Form& form) {
  return {escaped(form.referenceID),
          rawValue(form.acquisitionType),
          escaped(form.pricePaidText),
          escaped(form.priceCurrency),
          dateSignature(form.acquisitionDate),
          escaped(form.source),
          form.overallCondition ? rawValue(*form.overallCondition) : QString(),
          form.isDisposed ? QStringLiteral("true") : QStringLiteral("false"),
          rawValue(form.disposalType),
          dateSignature(form.disposalDate),
          escaped(form.disposalPriceText),
          escaped(form.disposalCurrency),
          escaped(form.disposalNotes),
          escaped(form.notes)};
}
}  // namespace FormValues

// The currencies the price pickers offer, in order.
QStringList priceCurrencyCodes();

// Prices as typed, read as every typed number is (`TypedNumber`): no sign, "12,50" in en_US and
// "1.234" in de_DE are 12.5 and 1234.
struct PriceText {
  using State = TypedNumber::State;
  static State validate(const QString& text, const QLocale& locale);
  // The exact number, or none (empty text, or no number).
  static std::optional<Decimal> parse(const QString& text, const QLocale& locale);
  // A stored amount as the field shows it: plain digits with ".".
  static QString format(const std::optional<Decimal>& amount);
};

}  // namespace pellworth
