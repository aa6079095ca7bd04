/*
 * Builds the CSV bytes and a proposed file name in memory, with no state kept between calls and no
 * disk access.
 */
#include "ViewModels/Sets/SmartCollectionSetListExport.h"

#include "CSV/CSVText.h"

namespace pellworth::SmartCollectionSetListExport {

// An empty list still yields the header line. The themeName callback runs once per row, even when
// rows share a theme, so a caller with slow lookups should cache them.
QByteArray csvText(const QList<RebrickableCatalog::CatalogSetResult>& rows,
                   const std::function<QString(int)>& themeName) {
  QString text = QStringLiteral("Set Number,Name,Year,Theme,Pieces\n");
  for (const auto& row : rows) {
    text += CSVText::escapeField(row.setNum) + QLatin1Char(',') +
            CSVText::escapeField(row.name, CSVText::Quoting::always) + QLatin1Char(',') + QString::number(row.year) +
            QLatin1Char(',') + CSVText::escapeField(themeName(row.themeID), CSVText::Quoting::always) +
            QLatin1Char(',') + QString::number(row.numParts) + QLatin1Char('\n');
  }
  return text.toUtf8();
}

QString proposedFileName(const std::optional<QString>& collectionName) {
  return collectionName.value_or(QStringLiteral("Smart Collection")) + QStringLiteral(".csv");
}

}  // namespace pellworth::SmartCollectionSetListExport
