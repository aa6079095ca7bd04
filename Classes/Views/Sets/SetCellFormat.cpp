/*
 * Formats counts, set numbers and column titles for the set lists.
 */
#include "Views/Sets/SetCellFormat.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QFontDatabase>
#include <QLocale>

namespace pellworth::SetCellFormat {

QString grouped(qint64 value) { return QLocale().toString(value); }

QFont monospacedBody() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The system's fixed font comes with its own size; the body size lets set numbers sit evenly
  // beside body text.
  font.setPointSizeF(textStyleFont(TextStyle::body).pointSizeF());
  return font;
}

QString columnTitle(const char* name) { return localized(QStringLiteral("table.column.") + QLatin1String(name)); }

}  // namespace pellworth::SetCellFormat
