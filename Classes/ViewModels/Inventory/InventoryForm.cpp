#include "ViewModels/Inventory/InventoryForm.h"

#include "Model/BrickSet.h"

namespace pellworth {

namespace {

// The locale's sign when it is one character, else none.
std::optional<QChar> singleSign(const QString& sign) {
  return sign.size() == 1 ? std::optional(sign.at(0)) : std::nullopt;
}

// The text with every decimal digit made ASCII, grouping signs left out and the decimal
// separator made "."; none when a character is none of these or the separators do not fit.
// "." is a decimal separator everywhere, the locale's own one too. The locale's grouping sign
// may stand before the decimal separator; where that sign is "." (de_DE), a "." is grouping
// once the text also holds the locale's decimal separator or a second ".", so "1.234,50" and
// "1.234.567" keep the magnitude they were typed with.
std::optional<QString> normalizedPrice(const QString& text, const QLocale& locale) {
  const std::optional<QChar> localPoint = singleSign(locale.decimalPoint());
  const std::optional<QChar> group = singleSign(locale.groupSeparator());
  const bool pointIsGroup = group == u'.';
  const bool hasLocalPoint = localPoint && *localPoint != u'.' && text.contains(*localPoint);
  const bool pointsGroup = pointIsGroup && (hasLocalPoint || text.count(u'.') >= 2);
  QString plain;
  plain.reserve(text.size());
  bool separator = false;
  for (const QChar ch : text) {
    if (ch.isDigit()) {
      plain.append(QChar(u'0' + ch.digitValue()));
    } else if (ch == u'.' ? pointsGroup : ch == group) {
      if (separator) return std::nullopt;  // grouping only stands before the separator
    } else if (ch == u'.' || ch == localPoint) {
      if (separator) return std::nullopt;
      separator = true;
      plain.append(u'.');
    } else {
      return std::nullopt;
    }
  }
  return plain;
}

}  // namespace

namespace FormValues {

std::optional<QString> noneWhenEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString dateSignature(const QDateTime& date) { return date.toUTC().toString(Qt::ISODate); }

QString escaped(QString text) {
  return text.replace(u'\\', QStringLiteral("\\\\")).replace(u'|', QStringLiteral("\\|"));
}

std::optional<Decimal> parsedPrice(const QString& text, const QLocale& locale) {
  return PriceText::parse(text, locale);
}

QString storedPrice(const QString& text, const QLocale& locale) {
  const std::optional<Decimal> price = parsedPrice(text, locale);
  return price ? price->toString() : QString();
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

PriceText::State PriceText::validate(const QString& text, const QLocale& locale) {
  const std::optional<QString> plain = normalizedPrice(text, locale);
  if (!plain) return State::invalid;
  return !text.isEmpty() && (plain->isEmpty() || *plain == QLatin1String(".")) ? State::intermediate
                                                                               : State::acceptable;
}

std::optional<Decimal> PriceText::parse(const QString& text, const QLocale& locale) {
  std::optional<QString> plain = normalizedPrice(text, locale);
  if (!plain || plain->isEmpty() || *plain == QLatin1String(".")) return std::nullopt;
  if (plain->endsWith(u'.')) plain->chop(1);
  return Decimal::fromString(*plain);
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

void InventoryForm::write(BrickSet& copy, const QLocale& locale, const FormFields& fields) const {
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

QString InventoryForm::changeSignature() const {
  return (sharedSignature(*this) << rawValue(completeness) << rawValue(boxCondition) << rawValue(instructionsCondition)
                                 << rawValue(builtStatus) << rawValue(stickerStatus))
      .join(u'|');
}

}  // namespace pellworth
