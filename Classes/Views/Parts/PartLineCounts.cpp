/*
 * Fills the two localized part-line sentences with counts grouped by the default locale, so 1067
 * reads 1,067 in English; the caller passes complete before total.
 */
#include "Views/Parts/PartLineCounts.h"

#include "Localization.h"

#include <QLocale>

namespace pellworth::PartLineCounts {

QString lines(qint64 count) {
  return localizedFormat(QStringLiteral("detail.parts.lineCount.%@"), {QLocale().toString(count)});
}

QString completeLines(qint64 complete, qint64 count) {
  const QLocale locale;
  return localizedFormat(QStringLiteral("detail.parts.completeLines.%@.%@"),
                         {locale.toString(complete), locale.toString(count)});
}

}  // namespace pellworth::PartLineCounts
