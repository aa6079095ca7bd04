#pragma once

#include "CollectionEnums.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace pellworth {

class MinifigCollectionItem;

// The editable values of one minifigure copy as its editor's form holds them: enumerations as
// cases, prices as the text typed, dates always present.
struct MinifigInstanceForm {
  QString referenceID;
  AcquisitionType acquisitionType = AcquisitionType::unknown;
  QDateTime acquisitionDate;
  QString source;
  QString pricePaidText;
  QString priceCurrency = QStringLiteral("USD");
  // None while the copy has no stored condition (or one this version does not know).
  std::optional<OverallCondition> overallCondition;
  bool isDisposed = false;
  DisposalType disposalType = DisposalType::sold;
  QDateTime disposalDate;
  QString disposalPriceText;
  QString disposalCurrency = QStringLiteral("USD");
  QString disposalNotes;
  QString notes;

  // The form of a stored copy: missing or unknown stored values take their fallbacks (dates:
  // `now`; currencies: `preferredCurrency`); the condition stays none.
  static MinifigInstanceForm load(const MinifigCollectionItem& item, const QString& preferredCurrency,
                                  const QDateTime& now);
  // Writes the values into the copy: every value for a loose copy (empty texts as none, prices
  // read in `locale`, the disposal values only while disposed), only the condition and the notes
  // for a copy from a set. A condition that is none leaves the stored one alone.
  void write(MinifigCollectionItem& item, const QLocale& locale) const;

  // The fourteen values as one text; any edit changes it, dates to the second.
  QString changeKey() const;
};

}  // namespace pellworth
